#pragma once

// The screens' side of the waits on outside services, recorded for the tests:
// the waits begun (with their service) and ended; when told, "Cancelar" is
// pressed after a few rounds of the wait loop.

#include <string>
#include <vector>

#include "rtl/EtapaExterna.h"
#include "rtl/MainThread.h"

namespace net::test {

struct TTelaDaEspera {
    std::vector<std::string> inicios;
    int fins = 0;
    rtl::TEtapaExterna* etapa = nullptr;
    int voltas = 0;
    bool cancelar = false;

    explicit TTelaDaEspera(bool cancelarNaTerceiraVolta = false) : cancelar(cancelarNaTerceiraVolta) {
        rtl::SetGanchosEsperaExterna({[this](rtl::TEtapaExterna& e, const std::string& servico) {
                                          inicios.push_back(servico);
                                          etapa = &e;
                                          voltas = 0;
                                      },
                                      [this] {
                                          ++fins;
                                          etapa = nullptr;
                                      }});
        rtl::SetProcessWaitMessagesHook([this] {
            if (cancelar && etapa && ++voltas == 3) etapa->Cancelar();
        });
    }
    ~TTelaDaEspera() {
        rtl::SetProcessWaitMessagesHook(nullptr);
        rtl::SetGanchosEsperaExterna({});
    }
    TTelaDaEspera(const TTelaDaEspera&) = delete;
    TTelaDaEspera& operator=(const TTelaDaEspera&) = delete;
};

}  // namespace net::test
