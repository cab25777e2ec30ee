// Stands in, under a library's soname, for one the loader cannot load: it needs a function that
// no library defines, which an opening that binds all at once (RTLD_NOW) refuses.
extern "C" int beatcar_standin_nowhere();

extern "C" int beatcar_standin() {
  return beatcar_standin_nowhere();
}
