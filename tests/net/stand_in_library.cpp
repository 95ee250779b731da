// A library by the name of a real one and with none of its functions: what
// a broken or foreign installation puts where the program looks.
extern "C" {
int orvel_stand_in_library = 1;
}
