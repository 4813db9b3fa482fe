#include "playback/fluidLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace duzidu {

namespace {

// The process loads the library once, whoever asks first: one loader for the program.
struct Loader {
  std::mutex loading;
  std::string libraryFile = DUZIDU_FLUIDSYNTH_LIBRARY;
  bool tried = false;
  bool loaded = false;
  std::string failure;
  FluidLibrary functions;

  bool load();
};

// Never destroyed: a synthesizer closed during the program's exit still calls into the library.
Loader& loader() {
  static Loader* instance = new Loader;
  return *instance;
}

void ignoreLog(int, const char*, void*) {}

bool Loader::load() {
  // RTLD_LOCAL: the synthesizer's own dependencies stay out of the program's symbol lookup.
  void* handle = ::dlopen(libraryFile.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    failure = "the built-in synthesizer needs FluidSynth (" + libraryFile +
              "), which does not load: " + (reason ? reason : "not found");
    return false;
  }
  FluidLibrary found{};
  bool complete = true;
#define DUZIDU_FLUID_RESOLVE(name)                                           \
  if (complete) {                                                            \
    found.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
    if (!found.name) {                                                       \
      failure = libraryFile + " has no function " #name;                     \
      complete = false;                                                      \
    }                                                                        \
  }
  DUZIDU_FLUID_FUNCTIONS(DUZIDU_FLUID_RESOLVE)
#undef DUZIDU_FLUID_RESOLVE
  if (!complete) {
    ::dlclose(handle);
    return false;
  }
  // A missing sound device or font is an ordinary state here, not something to print about.
  for (int level = 0; level < LAST_LOG_LEVEL; ++level)
    found.fluid_set_log_function(level, ignoreLog, nullptr);
  functions = found;
  return true;  // the library stays loaded for the rest of the process
}

}  // namespace

const FluidLibrary* fluidLibrary(std::string* error) {
  Loader& l = loader();
  std::lock_guard<std::mutex> lock(l.loading);
  if (!l.tried) {
    l.tried = true;
    l.loaded = l.load();
  }
  if (!l.loaded && error) *error = l.failure;
  return l.loaded ? &l.functions : nullptr;
}

bool fluidLibraryLoaded() {
  Loader& l = loader();
  std::lock_guard<std::mutex> lock(l.loading);
  return l.loaded;
}

void setFluidLibraryFile(const std::string& file) {
  Loader& l = loader();
  std::lock_guard<std::mutex> lock(l.loading);
  l.libraryFile = file.empty() ? DUZIDU_FLUIDSYNTH_LIBRARY : file;
  l.tried = l.loaded = false;
}

}  // namespace duzidu
