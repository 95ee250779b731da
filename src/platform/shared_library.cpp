/*
 * Wraps dlopen and dlsym. A failed open or a failed lookup fills error_ through Fail, and Symbol
 * refuses every later lookup once error_ is set.
 */
#include "platform/shared_library.hpp"

#include <dlfcn.h>

namespace orvel {

void SharedLibrary::Close::operator()(void* handle) const { dlclose(handle); }

SharedLibrary::SharedLibrary(const char* name)
    : name_(name), handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) Fail();
}

void* SharedLibrary::Symbol(const char* symbol) {
    if (!Ok()) return nullptr;
    void* address = dlsym(handle_.get(), symbol);
    if (!address) Fail();
    return address;
}

void SharedLibrary::Fail() {
    const char* reason = dlerror();
    error_ = name_ + " could not be loaded: " + (reason ? reason : "unknown reason");
}

// release gives up ownership without calling Close, so dlclose never runs for this handle.
void SharedLibrary::KeepLoaded() { (void)handle_.release(); }

}  // namespace orvel
