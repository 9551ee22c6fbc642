/*
 * Builds one JSON entry from typed values and inserts it into the log table. The setters of
 * TEntradaLogCotacao share one pattern: a null value is either refused or stored as JSON null,
 * anything else is converted to the form the log uses. GravarLogCotacao then turns the finished
 * entry into text and runs the insert in the transaction it is given.
 */
#include "uCotacaoLog.h"

#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "brevanto/uPessoasAmbiente.h"
#include "db/Firebird.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace brevanto {

// The ordered variant is needed because a plain nlohmann object sorts its keys by name. Keeping it
// in Impl spares the header the JSON library.
struct TEntradaLogCotacao::Impl {
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
};

namespace {
bool NuloCotacaoLog(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty(); }

[[noreturn]] void RecusarNulo(const std::string& chave) {
    throw rtl::EConvertError("Could not convert variant of type (Null) into type for key " + chave);
}
}  // namespace

TEntradaLogCotacao::TEntradaLogCotacao() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
TEntradaLogCotacao::~TEntradaLogCotacao() = default;

void TEntradaLogCotacao::Limpar() { impl_->obj = nlohmann::ordered_json::object(); }

// The null test comes before the conversion, and a refused null throws before the key is touched,
// so the entry stays as it was. Setting a key again replaces its value.
void TEntradaLogCotacao::Inteiro(const std::string& chave, const rtl::Variant& valor, bool permiteNulo) {
    if (NuloCotacaoLog(valor)) {
        if (!permiteNulo) RecusarNulo(chave);
        impl_->obj[chave] = nullptr;
        return;
    }
    impl_->obj[chave] = valor.AsInt64();
}

void TEntradaLogCotacao::Quantidade(const std::string& chave, const rtl::Variant& valor, bool permiteNulo) {
    if (NuloCotacaoLog(valor)) {
        if (!permiteNulo) RecusarNulo(chave);
        impl_->obj[chave] = nullptr;
        return;
    }
    impl_->obj[chave] = QuantidadeLogCotacao(valor.AsDouble());
}

void TEntradaLogCotacao::Texto(const std::string& chave, const rtl::Variant& valor, bool permiteNulo) {
    if (NuloCotacaoLog(valor)) {
        if (!permiteNulo) RecusarNulo(chave);
        impl_->obj[chave] = nullptr;
        return;
    }
    impl_->obj[chave] = rtl::VarToStr(valor);
}

void TEntradaLogCotacao::DataHora(const std::string& chave, const rtl::Variant& valor, bool permiteNulo) {
    if (NuloCotacaoLog(valor)) {
        if (!permiteNulo) RecusarNulo(chave);
        impl_->obj[chave] = nullptr;
        return;
    }
    const rtl::TDateTime dt = valor.AsDateTime();
    // The offset is worked out for the logged moment, not for now, so a date on the other side of
    // a daylight saving change gets the offset of its own day.
    impl_->obj[chave] = DataHoraLogCotacao(dt, DeslocamentoLocalMinutos(dt));
}

std::string TEntradaLogCotacao::Json() const {
    return impl_->obj.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

std::string DataHoraLogCotacao(rtl::TDateTime valor, int deslocamentoMinutos) {
    int a, m, d, h, n, s, z;
    rtl::DecodeDateTime(valor, a, m, d, h, n, s, z);
    std::string texto = rtl::Format("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3d", a, m, d, h, n, s, z);
    if (deslocamentoMinutos == 0) return texto + "Z";
    // The sign is split off first so that division and remainder work on a positive number: -210
    // gives 210, then 3 and 30, written as "-03:30".
    const int abs = deslocamentoMinutos < 0 ? -deslocamentoMinutos : deslocamentoMinutos;
    return texto + (deslocamentoMinutos < 0 ? "-" : "+") + rtl::Format("%.2d:%.2d", abs / 60, abs % 60);
}

int DeslocamentoLocalMinutos(rtl::TDateTime valor) {
    int a, m, d, h, n, s, z;
    rtl::DecodeDateTime(valor, a, m, d, h, n, s, z);
    std::tm t{};
    t.tm_year = a - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = n;
    t.tm_sec = s;
    // A value of -1 makes mktime decide from the time zone rules whether daylight saving applies
    // at that time.
    t.tm_isdst = -1;
    const std::time_t tt = std::mktime(&t);
    if (tt == static_cast<std::time_t>(-1)) return 0;
    std::tm local{};
    if (!localtime_r(&tt, &local)) return 0;
    // tm_gmtoff is in seconds, so -10800 becomes -180 minutes.
    return static_cast<int>(local.tm_gmtoff / 60);
}

// Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4; a quantity of 0.4 is logged as
// 0.
std::int64_t QuantidadeLogCotacao(double qtde) { return static_cast<std::int64_t>(std::nearbyint(qtde)); }

// Table name and operation become part of the SQL text, while the JSON travels as the :json
// parameter, so quotes inside it need no escaping.
std::string SQLLogCotacao(const std::string& tabela, char operacao) {
    return "insert into tbl_lorvane_log\r\n"
           "(dh_event, tablename, op_type, log_data)\r\n"
           "values\r\n"
           "(current_timestamp, '" +
           tabela + "', '" + std::string(1, operacao) + "', :json);";
}

// Neither commits nor rolls back here, so the log row stands or falls with the caller's
// transaction.
void GravarLogCotacao(db::Database& database, db::Transaction& transacao, const std::string& tabela, char operacao,
                      const TEntradaLogCotacao& entrada) {
    pessoas::Executar(database, transacao, SQLLogCotacao(tabela, operacao), {{"json", rtl::Variant(entrada.Json())}});
}

}  // namespace brevanto
