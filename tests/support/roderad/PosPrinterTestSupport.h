#pragma once
// Helpers of the receipt-printer tests: bytes written as hexadecimal, and a
// device that keeps what it is given in memory.
#include <string>
#include <string_view>
#include <vector>

#include "roderad/impressoras/uPrintingDevice.h"

namespace roderad::test {

// "1B 61 31" -> the three bytes; blanks separate bytes.
std::string H(std::string_view hex);

// The bytes as "1B 61 31 'O' 'i'": printable ASCII quoted, for readable failures.
std::string Hex(std::string_view bytes);

// The bytes of a file ("" when it cannot be read).
std::string LerArquivo(const std::string& nome);

class TMemoryPrintingDevice : public TCustomPrintingDevice {
public:
    std::string bytes;
    std::vector<std::size_t> escritas;  // size of every write
    int aberturas = 0, fechamentos = 0;

protected:
    void DoOpen() override { ++aberturas; }
    void DoWrite(std::string_view b) override {
        bytes.append(b);
        escritas.push_back(b.size());
    }
    void DoClose() override { ++fechamentos; }
};

}  // namespace roderad::test
