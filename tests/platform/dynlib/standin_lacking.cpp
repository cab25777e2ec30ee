// Stands in, under a library's soname, for a build of it that lacks every call the game needs.
extern "C" int beatcar_standin() {
  return 1;
}
