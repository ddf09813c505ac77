#include "cli/Cli.h"
#include "net/CurlGlobal.h"

#include <iostream>

int main(int argc, char** argv)
{
    const quorvane::net::CurlGlobal curl;
    if (!curl.IsReady()) {
        std::cerr << "quorvane-cli: cannot initialise the network library\n";
        return 1;
    }
    return quorvane::cli::RunCli(argc, argv, std::cout, std::cerr);
}
