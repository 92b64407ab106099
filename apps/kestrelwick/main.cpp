#include <cstdio>

// The field program's window, project manager and instruments are not built
// yet; what exists so far is its library of units, text and computations.
int main()
{
    std::puts("Kestrelwick: the field program's user interface is not built yet.");
    std::puts("Its foundation library and tests are: run ./setup.sh test.");
    return 0;
}
