// The field program: the one application object, started on the screen.
#include "model/CLandXmlDocument.h"
#include "platform/win/UiDriver.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

CKestrelwickApp theApp;

namespace {

// The options the start-up reads from the command line.
const char kUsage[] = "Usage: kestrelwick [-desktop | -landscape | -portrait] [-noskin]\n"
                      "\n"
                      "Kestrelwick, field data collection for land surveyors.\n"
                      "\n"
                      "Screen layout (without one, the start-up layout chooser asks):\n"
                      "  -desktop     the desktop or laptop layout\n"
                      "  -landscape   the landscape hand-held data collector (320 x 240)\n"
                      "  -portrait    the portrait hand-held data collector (240 x 320)\n"
                      "  -noskin      no device frame around a hand-held layout\n"
                      "  -h, --help   this text\n"
                      "\n"
                      "Environment:\n"
                      "  KW_HEADLESS=1   run without a screen (windows stay off-screen)\n"
                      "\n"
                      "Without a display, run it as: xvfb-run -a kestrelwick -desktop\n";

// The options the start-up knows (it reads them in any letter case).
bool IsKnownOption(const char* arg)
{
    for (const char* known : { "-desktop", "-landscape", "-portrait", "-noskin" })
        if (strcasecmp(arg, known) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    // A mistyped option is said, not ignored: ignored, "-lanscape" would
    // start the layout chooser as if nothing had been asked.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && !IsKnownOption(argv[i])) {
            std::fprintf(stderr, "kestrelwick: unknown option %s\n\n", argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
    // KW_HEADLESS=1 runs without a screen (windows stay off-screen).
    const char* headless = std::getenv("KW_HEADLESS");
    const bool wantHeadless = headless != nullptr && headless[0] != '\0' && std::strcmp(headless, "0") != 0;
    if (!wantHeadless && !UiUseScreen()) {
        std::fprintf(stderr,
            "kestrelwick: no display to open; run it on a desktop, or without one as: xvfb-run -a %s\n",
            argc > 0 ? argv[0] : "kestrelwick");
        return 2;
    }
    return AfxWinMain(argc, argv);
}
