// The feature list program: the one application object, started on the
// screen.
#include "QuorrinApp.h"
#include "platform/win/UiDriver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CQuorrinApp theApp;

int main(int argc, char** argv)
{
    // KW_HEADLESS=1 runs without a screen (windows stay off-screen).
    const char* headless = std::getenv("KW_HEADLESS");
    const bool wantHeadless = headless != nullptr && headless[0] != '\0' && std::strcmp(headless, "0") != 0;
    if (!wantHeadless && !UiUseScreen()) {
        std::fprintf(stderr, "quorrin: no display to open; run it on a desktop, or without one as: xvfb-run -a %s\n",
            argc > 0 ? argv[0] : "quorrin");
        return 2;
    }
    return AfxWinMain(argc, argv);
}
