// kelvora-keys: shows what the program makes of each key the terminal sends.
#include "terminal/key_printer.h"

int main() {
    return kelvora::runKeyPrinter("kelvora-keys");
}
