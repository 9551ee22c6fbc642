#pragma once
// The month-end inventory: once a month the first start-up takes a snapshot of
// the company's stock as it stood at the end of the previous month.
//
// The start-up queues the task (CriarTarefaGeracaoInventario) on the
// process-wide background runner. On its worker thread the task opens a
// connection of its own, checks the agenda of months (AGENDA_INVENTARIO) and,
// when the previous month is not done yet, writes an inventory (INVENTARIOS)
// with one item per product (INVENTARIOS_ITEMS) and marks the month; all of it
// in one transaction, committed at the end or rolled back on error. Back on the
// user-interface thread, its success handler leaves a notification for the
// users (USUARIOS_NOTIFICACOES).
//
// The agenda, the month mark and the to-invoice quantities are those of the
// company the task was made for (its code is taken on the user-interface
// thread when the task is made), so each company of a database gets its own
// month-end inventory.
#include <cstdint>
#include <memory>
#include <string>

#include "ov_api/uBackgroundTasks.h"
#include "rtl/DateTime.h"

namespace db {
class Transaction;
}

namespace brevanto {

class IConnectionSession;

class TGeradorInventarios {
public:
    // Every statement runs as a query object of the session, in its one
    // transaction; the generator neither commits nor rolls back.
    TGeradorInventarios(std::shared_ptr<IConnectionSession> sessao, std::string empresa);

    // The new inventory's id, or -1 when the previous month was generated already.
    std::int32_t GerarInventarioMensal();
    bool ExisteAgendaAno(int ano);
    // One agenda row per month of the year, not generated. Rows another
    // station made (or is making) at the same time are left as they are.
    void CriarAgendaAno(int ano);
    bool MesGerado(int ano, int mes);
    // Marks the month as generated in this transaction when it is not yet;
    // false when it is generated already or another station holds it.
    bool ReservarMes(int ano, int mes);
    void MarcarMesGerado(int ano, int mes, rtl::TDateTime data, const std::string& observacao);
    // Writes the inventory and its items; returns its id.
    std::int32_t GerarInventario(const std::string& descricao, rtl::TDateTime data);

    // The reference date of a day: the last moment (23:59:59.999) of the
    // previous month's last day.
    static rtl::TDateTime DataReferencia(rtl::TDateTime hoje);
    // "INVENT.(AUTO) DE %s/%d EM: %s" with the reference month's abbreviation,
    // its year and the moment as date-time text, cut to 40 characters.
    static std::string Descricao(rtl::TDateTime referencia, rtl::TDateTime agora);

private:
    // False when another station has or is writing the same row.
    bool InserirMesAgenda(int ano, int mes);
    bool MesNaAgenda(int ano, int mes);

    std::shared_ptr<IConnectionSession> sessao_;
    std::string empresa_;
};

// The task's payloads: JSON {"cod_res", "msg"}; data 0 after success, 1 after failure.
class TGeracaoInventarioTask : public core::TCustomTask {
public:
    // `empresa`: the current company's code when the task is made.
    explicit TGeracaoInventarioTask(std::string empresa);
    void Execute() override;
    const std::string& Empresa() const { return empresa_; }

private:
    std::string empresa_;
};

// A new task for the current company, with AoConcluirGeracaoInventario as its
// success handler and no error handler.
std::unique_ptr<TGeracaoInventarioTask> CriarTarefaGeracaoInventario();
// The success handler (user-interface thread): notification "NTF_INV_002" for
// user 0 after a generation; nothing for "002". Without a connected
// process-wide connection (the program is ending) nothing is written.
void AoConcluirGeracaoInventario(core::TCustomTask& tarefa);

class TNotificacoesUtils {
public:
    TNotificacoesUtils() = delete;
    // Inserts the notification in the transaction given (started when it is
    // not), then a full commit of it. On error the transaction is rolled back
    // and the error goes on.
    static void InserirNotificacao(std::int32_t usuarioId, const std::string& nome, db::Transaction& transacao,
                                   const std::string& conteudo, const std::string& assunto);
};

}  // namespace brevanto
