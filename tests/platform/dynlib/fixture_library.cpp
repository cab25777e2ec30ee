// A small real library for the opener's tests: opened by path, its calls looked up and run.
extern "C" int beatcar_fixture_add(int a, int b) {
  return a + b;
}

extern "C" int beatcar_fixture_twice(int a) {
  return 2 * a;
}
