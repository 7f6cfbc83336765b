// A shared library that the seam's tests load.
#if defined(_WIN32)
#define EXPORTA extern "C" __declspec(dllexport)
#else
#define EXPORTA extern "C" __attribute__((visibility("default")))
#endif

EXPORTA int SumaDePrueba(int a, int b) { return a + b; }
