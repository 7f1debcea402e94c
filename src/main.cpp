// Entry point: chooses the mode and runs the start-up.
#include "bridge/bridge.h"
#include "libs/shell/startup.h"

#include <clocale>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Archive entry names are read as UTF-8 only under a UTF-8 character type.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::vector<std::string> args(argv, argv + argc);
    return libs::shell::run_program(std::move(args), bridge::make_handler);
}
