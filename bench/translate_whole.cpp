// Reads a file whole and renders it with one call of
// translate_to_early_modern_english, so that the peak memory of the pure
// function can be measured from outside. Prints the sizes in and out.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/translate.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: translate_whole FILE\n";
        return 2;
    }
    std::string text;
    {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::cerr << "translate_whole: cannot read " << argv[1] << '\n';
            return 1;
        }
        in.seekg(0, std::ios::end);
        text.resize(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::string out = quillthorn::translate_to_early_modern_english(text);
    std::cout << text.size() << ' ' << out.size() << '\n';
    return 0;
}
