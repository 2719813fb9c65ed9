// The threshold executable: the command line in, an exit code out.

#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Runner.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    app::RunOptions options;
    std::string error;
    switch (app::CommandLine::Parse(args, options, error)) {
    case app::CommandLine::Outcome::Help:
        std::cout << app::CommandLine::Usage();
        return 0;
    case app::CommandLine::Outcome::Error:
        std::cerr << "threshold: " << error << "\n" << app::CommandLine::Usage();
        return app::Runner::kUsage;
    case app::CommandLine::Outcome::Run: break;
    }
    app::Runner runner(std::cout, std::cerr);
    return runner.Run(options);
}
