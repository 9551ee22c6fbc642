/*
 * Carries changes of a customer or supplier row over to its linked row in the other table. The
 * small helpers read a delta field's new and old values, where an Empty new value means the change
 * does not touch the field. EspelharAlteracoes uses them to build one UPDATE from the changed
 * columns and runs it in the caller's transaction, without committing.
 */
#include "uEspelhoPessoas.h"

#include "db/Colunas.h"
#include "rtl/CodePage.h"
#include "uPessoasAmbiente.h"

namespace brevanto::pessoas {

namespace {

// Customer columns with the supplier column that mirrors each.
const char* const kEspelho[][2] = {{"anome", "arazaosocial"},
                                   {"aapelido", "afantasia"},
                                   {"aendereco", "aendereco"},
                                   {"nnumero", "nnumero"},
                                   {"abairro", "abairro"},
                                   {"acidade", "acidade"},
                                   {"auf", "auf"},
                                   {"acep", "acep"},
                                   {"afone", "afone"},
                                   {"aemail", "aemail"},
                                   {"arg", "arg"},
                                   {"acgf", "acgf"},
                                   {"ind_ie", "ind_ie"}};

}  // namespace

bool Nulo(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty(); }

rtl::Variant NovoOuAntigo(db::TField& f) {
    // Only Empty falls back to the old value; a field changed to Null stays Null.
    rtl::Variant v = f.NewValue();
    if (v.IsEmpty()) v = f.OldValue();
    return v;
}

// Clearing a field counts as a change, since a Null new value is not Empty.
bool Alterado(db::TField& f) { return !f.NewValue().IsEmpty() && f.NewValue() != f.OldValue(); }

std::string TextoDe(const rtl::Variant& v) { return Nulo(v) ? std::string() : rtl::VarToStr(v); }

void EspelharAlteracoes(db::Database& database, db::Transaction& transacao, db::TDataSet& delta,
                        TOrigemEspelho origem) {
    const bool deCliente = origem == TOrigemEspelho::Cliente;
    // These index the column pairs: 0 is the customer side, 1 the supplier side. A customer's
    // changed anome is thus written to arazaosocial in fornecedor.
    const int de = deCliente ? 0 : 1;
    const int para = 1 - de;
    const std::string tabela = deCliente ? "fornecedor" : "cliente";
    std::string sets;
    db::TParamValues parametros;
    for (auto& par : kEspelho) {
        db::TField* campo = delta.FindField(par[de]);
        // Columns absent from the delta are skipped, so a partial delta is accepted.
        if (!campo || !Alterado(*campo)) continue;
        if (!sets.empty()) sets += "  ,\r\n";
        sets += std::string(par[para]) + " = :" + par[para];
        rtl::Variant valor = campo->NewValue();
        // The other record's column may be shorter (a supplier's trade name
        // holds 30 characters, a customer's 60): it takes what it can store,
        // and the record being saved keeps its whole text.
        if (valor.Type() == rtl::VarType::String) {
            const db::TTamanhoColuna coluna =
                db::TamanhoColuna(database, transacao, rtl::AnsiUpperCase(tabela), rtl::AnsiUpperCase(par[para]));
            if (coluna.Texto()) valor = rtl::Variant(rtl::Utf8Left(valor.AsString(), coluna.caracteres));
        }
        parametros.emplace_back(par[para], valor);
    }
    // Without this exit the statement would have an empty SET list, which is invalid SQL.
    if (sets.empty()) return;
    // The link: the supplier's cliente_id holds the customer's code.
    const std::string chave = deCliente ? "cliente_id" : "acodcliente";
    // The old key value finds the link as it stood before this change. When a supplier's
    // cliente_id is Null, the comparison matches no row and nothing is updated.
    parametros.emplace_back(chave, delta.FieldByName(deCliente ? "acodcliente" : "cliente_id").OldValue());
    Executar(database, transacao, "update " + tabela + " set \r\n" + sets + "\r\nwhere " + chave + " = :" + chave,
             parametros);
}

}  // namespace brevanto::pessoas
