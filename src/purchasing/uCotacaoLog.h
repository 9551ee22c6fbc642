#pragma once
// The change log of quotations (TBL_LORVANE_LOG): one flat JSON object per
// written quotation, line or supplier row, inserted in the write's own
// transaction right after the row. The outside quotation service reads it.
#include <cstdint>
#include <memory>
#include <string>

#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

// One entry under construction: keys keep the order they are set in.
class TEntradaLogCotacao {
public:
    TEntradaLogCotacao();
    ~TEntradaLogCotacao();
    TEntradaLogCotacao(const TEntradaLogCotacao&) = delete;
    TEntradaLogCotacao& operator=(const TEntradaLogCotacao&) = delete;

    // Starts again from an empty object.
    void Limpar();
    // A JSON number; Null gives null only when permiteNulo, else the value
    // conversion refuses it (EConvertError).
    void Inteiro(const std::string& chave, const rtl::Variant& valor, bool permiteNulo = false);
    // A quantity: the nearest whole number, halves to the even neighbour.
    void Quantidade(const std::string& chave, const rtl::Variant& valor, bool permiteNulo = true);
    void Texto(const std::string& chave, const rtl::Variant& valor, bool permiteNulo = false);
    // "yyyy-mm-ddThh:nn:ss.zzz" and the workstation's offset ("-03:00") or "Z".
    void DataHora(const std::string& chave, const rtl::Variant& valor, bool permiteNulo = false);
    // Compact text, every character outside ASCII as a \u escape.
    std::string Json() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A date-time as the log writes it, with the offset of the workstation's
// time zone at that moment (minutes east of UTC).
std::string DataHoraLogCotacao(rtl::TDateTime valor, int deslocamentoMinutos);
// The workstation's offset from UTC, in minutes east, at that local time (0 when unknown).
int DeslocamentoLocalMinutos(rtl::TDateTime valor);
// Whole number of a quantity, halves to the even neighbour.
std::int64_t QuantidadeLogCotacao(double qtde);

// The insert statement of one kind of entry: tabela "COTACAO",
// "COTACAO_STATUS", "COTACAO_ITENS" or "COTACAO_FORN"; operacao 'I', 'U' or 'D'.
std::string SQLLogCotacao(const std::string& tabela, char operacao);
// Inserts the entry in the transaction.
void GravarLogCotacao(db::Database& database, db::Transaction& transacao, const std::string& tabela, char operacao,
                      const TEntradaLogCotacao& entrada);

}  // namespace brevanto
