// A system library opened at run time rather than linked: the libraries that
// only some commands need (the transfers, the keyring) drag in dozens of
// others whose loading every start of every program would pay for.
//
// The functions are looked up one by one into typed pointers; the first
// failure is kept, with the library's name and the loader's own words, and
// makes every later lookup a no-op, so a loader lists its symbols in a row
// and asks Ok() once at the end.
#pragma once

#include <memory>
#include <string>

namespace orvel {

class SharedLibrary {
  public:
    // Opens `name` (a file name such as "libcurl.so.4", found the way the
    // dynamic loader finds libraries), resolving all its symbols at once and
    // keeping them out of the global namespace.
    explicit SharedLibrary(const char* name);

    bool Ok() const { return error_.empty(); }
    // "<name> could not be loaded: <the loader's reason>", empty while Ok().
    const std::string& Error() const { return error_; }

    // Points `fn` at `symbol` of this library; null (and Ok() false) when it
    // has none or an earlier step failed.
    template <typename Fn>
    void Find(const char* symbol, Fn*& fn) {
        fn = reinterpret_cast<Fn*>(Symbol(symbol));
    }

    // Keeps the library in the process for good: the functions handed out
    // stay valid after this object is gone. Libraries that start threads or
    // register types (GLib, libcurl's TLS back ends) must never be unloaded.
    void KeepLoaded();

  private:
    struct Close {
        void operator()(void* handle) const;
    };
    void* Symbol(const char* symbol);
    void Fail();

    std::string name_;
    std::unique_ptr<void, Close> handle_;
    std::string error_;
};

// A table of a library's functions, filled once (see LoadFunctions).
template <typename Table>
struct LoadedFunctions {
    Table functions;
    std::string error;  // empty when every function was found

    // The table; null, with the error in *why, when it could not be filled.
    const Table* Get(std::string* why) const {
        if (error.empty()) return &functions;
        if (why) *why = error;
        return nullptr;
    }
};

// Opens `name`, lets `find(library, table)` look the functions up, and keeps
// the library loaded for good when all were found.
template <typename Table, typename FindAll>
LoadedFunctions<Table> LoadFunctions(const char* name, FindAll findAll) {
    LoadedFunctions<Table> loaded;
    SharedLibrary library(name);
    findAll(library, loaded.functions);
    if (library.Ok())
        library.KeepLoaded();
    else
        loaded.error = library.Error();
    return loaded;
}

}  // namespace orvel
