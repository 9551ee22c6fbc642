/*
 * Builds the invoice search clauses and decides whether a cash or instalment invoice may be shown.
 * The checks return a refusal message, or an empty string to accept, and get their lookups as
 * callbacks; VendedorDaFatura has the signature the cash check takes. A vendedorRestrito of 0 or
 * less lifts the salesperson restriction throughout.
 */
#include "uFaturaComissoesRegras.h"

#include "db/Firebird.h"
#include "ov_api/uSqlLiteral.h"
#include "ov_api/uValidador.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"

namespace roderad {

forms::TClausulasPesquisa SqlPesquisaFaturaComissoes(int campo, const std::string& texto, bool exibirFechadas,
                                                     bool exibirParcelamento, int vendedorRestrito) {
    forms::TClausulasPesquisa q;
    q.selectList = "f.id, f.numero, f.vendedor_id cod_vend, v.anome nome_vend, f.status, f.dt_ini, f.dt_fin, f.valor ";
    q.from = "comissoes_fatura f inner join vendedores v on (f.vendedor_id = v.acodvendedor) ";
    const std::string t = rtl::Trim(texto);
    switch (campo) {
        case 0:
            if (!t.empty()) q.where.push_back(forms::CondicaoLike("f.numero", t));
            q.orderBy = "numero";
            break;
        case 1:
            if (!t.empty()) q.where.push_back("f.vendedor_id = " + core::SqlNumber(t));
            q.orderBy = "vendedor_id";
            break;
        default:
            if (!t.empty())
                q.where.push_back(
                    forms::CondicaoLike("(cast(v.anome as varchar(45) character set ISO8859_1) collate PT_BR)", t));
            q.orderBy = "anome";
            break;
    }
    // These filters are added whatever the search field and even when the text is blank, so an
    // empty search still respects them.
    if (!exibirFechadas) q.where.push_back("f.status = 'A'");
    if (!exibirParcelamento) q.where.push_back("substr(f.numero, 5, 10) <> 000000");
    if (vendedorRestrito > 0) q.where.push_back("f.vendedor_id = " + core::SqlNumber(std::int64_t{vendedorRestrito}));
    return q;
}

std::optional<int> VendedorDaFatura(db::Database& banco, const std::string& numero) {
    db::Transaction tx(banco);
    // Read-only, and with nowait a lock conflict fails at once instead of blocking the dialog.
    tx.SetParams({"concurrency", "nowait", "read"});
    tx.Start();
    db::Statement st(banco, tx, "select vendedor_id from comissoes_fatura where numero = :numero");
    st.SetParam("numero", rtl::Variant(numero));
    st.Open();
    std::optional<int> r;
    // An invoice with a null salesperson gives the same empty result as a number not found.
    if (st.Fetch() && !st.IsNull(0)) r = st.AsInteger(0);
    st.Close();
    tx.Commit();
    return r;
}

std::string ValidarFaturaAVista(const std::string& numero, int vendedorRestrito,
                                const TVendedorDaFatura& vendedorDaFatura) {
    // The format check comes first, so the prefix is only cut from a number already accepted as
    // well formed.
    if (!core::TValidador::ValidarCodigoFatura(numero)) return "Número da fatura inválido. Verifique e tente novamente";
    if (vendedorRestrito > 0) {
        // The code is zero-padded to three digits before comparing: salesperson 7 needs a number
        // starting with "007".
        if (numero.substr(0, 3) != rtl::Format("%.3d", vendedorRestrito)) return kMsgFaturaOutroVendedor;
        // The number's prefix is only a convention: the invoice itself decides.
        if (vendedorDaFatura) {
            const std::optional<int> dono = vendedorDaFatura(numero);
            if (dono && *dono != vendedorRestrito) return kMsgFaturaOutroVendedor;
        }
    }
    return {};
}

std::string ValidarFaturaParcelada(const std::string& codigo, int vendedorRestrito,
                                   const std::function<bool(int)>& existe, int& vendedor) {
    // The output stays 0 on every refusal and receives the code only after the last check.
    vendedor = 0;
    const std::string t = rtl::Trim(codigo);
    int v = 0;
    // The digit test stops signs, as in "-7", before conversion, and TryStrToInt refuses values
    // too large for an int. Blank text skips both, leaving v at 0 for the next check, which also
    // catches "000".
    if (!t.empty() && (t.find_first_not_of("0123456789") != std::string::npos || !rtl::TryStrToInt(t, v)))
        return "O vendedor informado é inválido. Verifique e tente novamente";
    if (v <= 0) return "O código do vendedor não foi informado. Verifique e tente novamente";
    if (vendedorRestrito > 0 && v != vendedorRestrito) return kMsgFaturaOutroVendedor;
    // Without a lookup callback no code can be confirmed, so it is refused.
    if (!existe || !existe(v)) return "O vendedor informado é inválido. Verifique e tente novamente";
    vendedor = v;
    return {};
}

}  // namespace roderad
