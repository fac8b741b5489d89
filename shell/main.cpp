// The program's entry: the command line picks the mode.
#include "shell/cmdline.h"
#include "shell/headless.h"
#include "shell/trace.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int refuse(const std::string& message)
{
    std::fprintf(stderr, "vellomar: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return refuse(error);
    if (options.mode == Mode::Help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.mode == Mode::Version) {
        std::puts("vellomar " VELLOMAR_VERSION);
        return 0;
    }
    TraceWriter trace;
    if (!options.traceFile.empty() && !trace.open(options.traceFile, error))
        return refuse("cannot write the trace to '" + options.traceFile + "': " + error);

    if (options.mode == Mode::Headless) {
        QCoreApplication app(argc, argv);
        RunSummary summary;
        const int status = runHeadless(options, trace, nullptr, summary);
        if (status == 0)
            std::printf("%s\n", summaryLine(summary).c_str());
        return status;
    }
    std::fprintf(stderr, "vellomar: this mode is not available in this build\n");
    return 1;
}
