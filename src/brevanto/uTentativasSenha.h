#pragma once
// TTentativasSenha: the one guard every password box goes through (the
// logon, its "Alteração de Senha", the supervisor's password and the
// authorisation, the salesperson's password and its change).
//
// It counts the wrong passwords of each account (a user of the program, or a
// salesperson), whatever box they were typed in and however often that box
// was closed and opened again; writes each one to the system log (type "01":
// the box, the account, how many in a row; the row itself holds the logged
// user, the station, the date and the time) and to the program's log; and
// makes the next try for that account wait: nothing after the first wrong
// password, then 1, 2, 4 and at most 8 seconds. A right password clears the
// account's count. Passwords are never logged, shown or kept.
//
// The program keeps the counts in the database (table SENHAS_FALHAS,
// TContagemFalhasBanco): a box closed and opened again, the program started
// again, or another station, all meet the same count, so moving on does not
// start the guessing afresh. One guard is made where the program starts and
// handed down (InstalarTentativasSenha and the order program's context).
//
// A count that another transaction holds at that moment (another station
// raising or clearing the same account's count) is waited for as long as any
// other held row, the station's lock timeout (3 s), and no longer: then the
// try is refused in words (ESenhaContagemOcupada), a wrong password still
// counted in memory and logged, a right one not let through.
//
// "Esqueci minha senha" stands in for a password: its request goes through
// the guard too (Pedido), counted, logged and slowed as a wrong password.
//
// A box typed in before anyone logged on (the logon's) writes rows that name
// the account's user, there being no logged user to name; the other boxes'
// rows name the logged user, who typed there, and the text names the account.
//
// User-interface thread; the wait, the system-log writer and the counts are
// given, so tests record the waits instead of sleeping.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "rtl/Exceptions.h"

namespace db {
class Database;
}

namespace brevanto {

// The account a password belongs to.
struct TContaSenha {
    enum class TTipo { Usuario, Vendedor };
    TTipo tipo = TTipo::Usuario;
    std::int32_t codigo = 0;
    std::string nome;
};

// The box a password is typed in: its title, and whether it is typed before
// anyone logged on.
struct TCaixaSenha {
    TCaixaSenha(const char* t, bool antes = false) : titulo(t), antesDoLogon(antes) {}
    TCaixaSenha(std::string t, bool antes = false) : titulo(std::move(t)), antesDoLogon(antes) {}
    std::string titulo;
    bool antesDoLogon = false;
};

// The account's count is held by another transaction past the lock
// timeout: the try is refused, with this sentence.
class ESenhaContagemOcupada : public rtl::Exception {
public:
    explicit ESenhaContagemOcupada(const TContaSenha& conta);
    const char* ClassName() const noexcept override { return "ESenhaContagemOcupada"; }
};

// Where the counts of wrong passwords are kept.
class IContagemFalhasSenha {
public:
    virtual ~IContagemFalhasSenha() = default;
    // The account's wrong passwords in a row.
    virtual int Falhas(const TContaSenha& conta) = 0;
    // Counts one more for the account; its count now. A count held by
    // another transaction is counted where it can be (in memory) and then
    // ESenhaContagemOcupada is raised with that count.
    virtual int Acrescentar(const TContaSenha& conta) = 0;
    // The right password: the account's count goes (or ESenhaContagemOcupada).
    virtual void Zerar(const TContaSenha& conta) = 0;
};

// The counts held by the object (one program, while it runs).
class TContagemFalhasMemoria final : public IContagemFalhasSenha {
public:
    int Falhas(const TContaSenha& conta) override;
    int Acrescentar(const TContaSenha& conta) override;
    void Zerar(const TContaSenha& conta) override;

private:
    std::map<std::pair<int, std::int32_t>, int> falhas_;
};

// The counts in table SENHAS_FALHAS of the database the function gives (read
// at each use; none: the counts held in memory), every station's the same.
// Each change runs in a short transaction of its own, committed at once,
// whatever the box's caller does with its own work; the count is raised in
// the database (two stations counting at once both count). A row another
// transaction holds is waited for kSegundosLinhaOcupada at most, then
// ESenhaContagemOcupada (the wrong password counted in memory first). A
// database that cannot be read or written otherwise is logged at ERROR and a
// count held in memory stands in: a password is never let through for it.
class TContagemFalhasBanco final : public IContagemFalhasSenha {
public:
    // The wait for a count another transaction holds: the lock timeout of the
    // station's default transaction ("lock_timeout=3").
    static constexpr int kSegundosLinhaOcupada = 3;

    explicit TContagemFalhasBanco(std::function<db::Database*()> banco);
    int Falhas(const TContaSenha& conta) override;
    int Acrescentar(const TContaSenha& conta) override;
    void Zerar(const TContaSenha& conta) override;

private:
    std::function<db::Database*()> banco_;
    TContagemFalhasMemoria memoria_;
};

class TTentativasSenha {
public:
    // Waits that many milliseconds.
    using TEspera = std::function<void(int milissegundos)>;
    // Writes one system-log row (type "01") with the text, naming the user
    // given, or the logged user when none is.
    using TRegistro = std::function<void(const std::string& texto, std::optional<std::int32_t> usuario)>;

    // Waits by sleeping the calling thread; writes to the system log through
    // the process-wide connection (GravarLogSistema, in a transaction of its
    // own, committed at once), when there is one; counts in that
    // connection's database.
    TTentativasSenha();
    // Counts in `contagem` (none: in memory).
    TTentativasSenha(TEspera espera, TRegistro registro, std::shared_ptr<IContagemFalhasSenha> contagem = nullptr);
    // Those three defaults.
    static TEspera EsperaPadrao();
    static TRegistro RegistroPadrao();
    static std::shared_ptr<IContagemFalhasSenha> ContagemPadrao();

    // Checks a password of the account typed in the box (its title): waits
    // as the account's failures say, runs `conferir` and counts its answer.
    // A wrong password is logged (unless `registrar` is false: the caller
    // writes a row of its own). True when the password is right.
    // A count held elsewhere raises ESenhaContagemOcupada: a right password
    // is then refused too, a wrong one counted in memory and logged first.
    bool Conferir(const TContaSenha& conta, const TCaixaSenha& caixa, const std::function<bool()>& conferir,
                  bool registrar = true);
    // A request that stands in for the account's password, made in the box
    // (the forgotten password's "Esqueci minha senha"): waits as the account's
    // failures say, then counts it as a wrong password and logs it ("Pedido de
    // senha provisória em ..."), before anything is sent. A count held
    // elsewhere raises ESenhaContagemOcupada after it was counted in memory
    // and logged: nothing more is done for the request.
    void Pedido(const TContaSenha& conta, const TCaixaSenha& caixa);

    // The account's wrong passwords in a row.
    int Falhas(const TContaSenha& conta);
    // The wait before the account's next try.
    int AtrasoAtual(const TContaSenha& conta);
    // The wait after that many wrong passwords in a row.
    static int Atraso(int falhas);

private:
    void Falhou(const TContaSenha& conta, const TCaixaSenha& caixa, bool registrar, bool pedido = false);
    void Registrar(const std::string& texto, std::optional<std::int32_t> usuario, bool registrar);

    TEspera espera_;
    TRegistro registro_;
    std::shared_ptr<IContagemFalhasSenha> contagem_;
};

// The program's guard: the one installed, or else one made on first use
// (sleeping, writing and counting through the process-wide connection).
TTentativasSenha& TentativasSenha();
// Installs the program's guard (null: none; the next use makes the default).
void InstalarTentativasSenha(std::shared_ptr<TTentativasSenha> tentativas);

}  // namespace brevanto
