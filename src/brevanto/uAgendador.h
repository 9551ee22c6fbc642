#pragma once
// Scheduler and notification checks. Five check tasks count pending work
// (products with stale prices, products without sales, products below their
// reorder point, purchase notes waiting for price marking, payables due today)
// and write or refresh one notification with the count for the logged user.
// Their classes are registered by name in the task-class registry when this
// unit starts ("TSK_PRD_001", "TSK_PRD_002", "TSK_PRD_003", "TSK_PRD_004",
// "TSK_FIN_001", in this order); this program creates none of them, and nothing
// asks for the scheduler, whose single instance is made only on demand.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ov_api/uBackgroundTasks.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace brevanto {

class TScheduler {
public:
    // The scheduled objects (owned).
    std::vector<std::unique_ptr<core::TCustomTask>>& Itens() { return itens_; }

private:
    std::vector<std::unique_ptr<core::TCustomTask>> itens_;
};

// The single scheduler; with `somenteAtual` null when none exists, otherwise
// created first when missing.
TScheduler* GetScheduler(bool somenteAtual);

// Registers the five check classes (once; later calls do nothing).
void RegistrarTarefasAgendador();

// The base of the checks.
class TBrevantoNotificationSimpleTask : public core::TCustomTask {};

// Products with stock whose price was last updated before DataLimite.
class TChkProdPrecoDesatTask : public TBrevantoNotificationSimpleTask {
public:
    TChkProdPrecoDesatTask();
    void Execute() override;
    // Default: 30 days before the day the task was made.
    rtl::TDateTime DataLimite;
};
// Products with stock in a sales sector without a sale for more than 60 days.
class TChkProdSemSaidaTask : public TBrevantoNotificationSimpleTask {
public:
    void Execute() override;
};
// Products below their minimum stock or reorder point.
class TChkProdNoPontoRessupTask : public TBrevantoNotificationSimpleTask {
public:
    void Execute() override;
};
// Purchase notes waiting for price marking.
class TChkNFAgMarcPrecoTask : public TBrevantoNotificationSimpleTask {
public:
    void Execute() override;
};
// Open payables due today.
class TChkTitulosPagarAbertoTask : public TBrevantoNotificationSimpleTask {
public:
    void Execute() override;
};

using TParametrosContagem = std::vector<std::pair<std::string, rtl::Variant>>;

// On a connection of its own to the process-wide connection's database: runs
// the count statement (with the parameters), then inserts the notification for
// the logged user or, when an unread one of that name exists, updates it;
// content and subject are the formats filled with the count. Everything is
// committed together; on error it is rolled back and the error goes on.
void GravarNotificacaoTarefa(core::TCustomTask& tarefa, const std::string& sqlContagem, const std::string& nome,
                             const std::string& formatoConteudo, const std::string& formatoAssunto,
                             const TParametrosContagem& parametros = {});

}  // namespace brevanto
