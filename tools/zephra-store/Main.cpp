// Reads and writes one text value of the machine store, so that scripts (the installer, the tests)
// can set what the plug-in reads, such as the product's "Install Folder".
#include "framework/processor/TsMachineStore.h"

#include <iostream>
#include <string>

namespace
{
constexpr const char* usage = "usage: zephra-store set KEY VALUE_NAME TEXT\n"
                              "       zephra-store get KEY VALUE_NAME\n"
                              "KEY is below SOFTWARE, e.g. \"Tessaly Audio\\ZephraDownmix_1\". The user hive is\n"
                              "written (the machine hive too where it is writable); get prints the value of the\n"
                              "first hive holding it and fails when none does. TESSALY_STORE_DIR moves both hives.\n";
} // namespace

int main (int argc, char* argv[])
{
    const std::string command = argc > 1 ? argv[1] : "";
    auto& store = getMachineStore();

    if (command == "set" && argc == 5)
    {
        if (store.writeString (argv[2], argv[3], argv[4]))
            return 0;
        std::cerr << "zephra-store: cannot write the user hive " << defaultHivePaths().user << "\n";
        return 1;
    }
    if (command == "get" && argc == 4)
    {
        const auto text = store.readString (argv[2], argv[3]);
        if (text.empty())
            return 1;
        std::cout << text << "\n";
        return 0;
    }
    std::cerr << usage;
    return command == "--help" ? 0 : 2;
}
