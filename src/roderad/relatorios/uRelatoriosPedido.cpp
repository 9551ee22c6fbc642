/*
 * Builds the rows behind two order reports from Firebird queries that run in the caller's
 * transaction. History can be asked for by type and number, which is first resolved to an order
 * id, or directly by id; both ways end in the same reader. The reservation report assembles its
 * SQL text first, because the accepted statuses depend on a company setting, and then reads it the
 * same way. Columns are fetched by position, so a select list and its reader must change together.
 */
#include "uRelatoriosPedido.h"

#include <optional>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uConstantes.h"
#include "db/Firebird.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"

namespace roderad {

namespace {
// The three helpers turn null or empty into "" or 0, so a row struct never has to carry a missing
// value.
std::string Texto(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.AsString(); }
double Numero(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble(); }
std::int32_t Inteiro(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger(); }
}  // namespace

// LerHistoricoPedidoPorId reads these columns by index, and lfaturado holds index 8 although the
// reader skips it, so removing it would shift desc_status from 9. The CASE has no else: an
// unlisted status comes back null and prints as an empty description. Notes are cut to their first
// 5000 characters. The inner join on usuarios leaves out lines whose user has no row there.
const char* const kSqlHistoricoPedido =
    "select p.numero, p.cliente_id, p.nomecliente, ph.data_hora, cast(trim(substring(ph.observacoes from 1 for "
    "5000)) as varchar(5000)) observacoes, u.acodusuario, u.anomeusuario, p.tipo, p.lfaturado,case ph.status when "
    "'I' then 'Aguardando análise' when 'A' then 'Em aberto' when 'X' then 'Baixando no Cx' when 'B' then "
    "'Baixado' when 'S' then 'Ag. Separação' when 'O' then 'Em Separação' when 'F' then 'Ag. Conferência' when 'R' "
    "then 'Em Conferência' when 'G' then 'Ag. Aprovação' when 'P' then 'Ag. Pagamento' when 'L' then 'Ag. "
    "Cancelamento' when 'C' then 'Cancelado' when 'H' then 'Ag. Alteração' when 'U' then 'Ag. Unificação' when 'E' "
    "then 'Ag. Envio Transp.' when 'T' then 'Enviado Transp.' when 'D' then 'Aprovado' when 'N' then 'Concluído' "
    "end desc_status from roderad_hist ph inner join usuarios u on (ph.usuario_id = u.acodusuario) inner join "
    "pedidos p on (ph.pedido_id = p.id) where p.id = :pedido_id order by ph.data_hora";

std::vector<TLinhaHistoricoPedido> LerHistoricoPedido(db::Database& banco, db::Transaction& tx, std::int32_t numero,
                                                      const std::string& tipo) {
    // A number is not unique across types and companies, so it is resolved to one id first; with
    // no match the result is an empty list, not an error.
    const std::optional<std::int32_t> id = brevanto::TBaseRoderad::IdPorNumero(tipo, numero, banco, tx);
    if (!id) return {};
    return LerHistoricoPedidoPorId(banco, tx, *id);
}

std::vector<TLinhaHistoricoPedido> LerHistoricoPedidoPorId(db::Database& banco, db::Transaction& tx,
                                                           std::int32_t pedidoId) {
    db::Statement st(banco, tx, kSqlHistoricoPedido);
    st.SetParam("pedido_id", pedidoId);
    st.Open();
    std::vector<TLinhaHistoricoPedido> r;
    while (st.Fetch()) {
        TLinhaHistoricoPedido l;
        l.numero = Inteiro(st.Value(0));
        l.clienteId = Inteiro(st.Value(1));
        l.nomeCliente = Texto(st.Value(2));
        // A null timestamp becomes 0, the same value the field has by default.
        l.dataHora = st.Value(3).IsNull() ? 0 : st.Value(3).AsDateTime();
        l.observacoes = Texto(st.Value(4));
        l.usuarioCodigo = Inteiro(st.Value(5));
        l.usuarioNome = Texto(st.Value(6));
        l.tipo = Texto(st.Value(7));
        l.descStatus = rtl::Trim(Texto(st.Value(9)));  // the CASE gives a padded CHAR
        r.push_back(std::move(l));
    }
    st.Close();
    return r;
}

std::string TextoHistoricoImpresso(const std::string& tipoPedido, const std::string& texto) {
    // The comparison ignores surrounding blanks, while other texts are returned exactly as
    // received. For type "O", " Ag. Pagamento " gives "Finalizado"; for type "P" it comes back
    // unchanged, blanks included.
    if (tipoPedido == "O" && rtl::Trim(texto) == "Ag. Pagamento") return "Finalizado";
    return texto;
}

std::string SqlReservasPorPedido(bool reservarPedidoNoSalvar) {
    std::string lista;
    // The comma goes in only once the list has content, giving 'P','S','O','F','R','U','B' with
    // none leading or trailing, ready to stand inside an in (...).
    for (const char* s : {"P", "S", "O", "F", "R", "U", "B"}) {
        if (!lista.empty()) lista += ",";
        lista += std::string("'") + s + "'";
    }
    // The inner select adds up the item lines per product, so a product entered as 2 and 3 in the
    // same unit gives one row with quant_ped 5. Cancelled items are left out. An order type
    // outside V, P, S and R gets a null tipo, read later as "". A customer id of 123 is shown as
    // 00123, and a null one as (N/C).
    std::string sql =
        "select a.*, coalesce(e.quant, 0) quant_res\r\nfrom (\r\n  select \r\n    case pe.tipo \r\n     when 'V' then "
        "'DAV' \r\n     when 'P' then 'PV' \r\n     when 'S' then 'POS' \r\n     when 'R' then 'SOS' \r\n    end tipo, "
        "\r\n    pe.id, pe.numero, pe.dataemissao, coalesce(lpad(pe.cliente_id, 5, '0'), '(N/C)') cliente_id, "
        "pe.nomecliente, \r\n    p.acodproduto, p.areferencia, pe.vendedor_id, v.anome, \r\n    p.adescricao, "
        "i.aunidade, sum(i.qtde) quant_ped\r\n  from pedidos pe\r\n    inner join itemspedido i on (pe.id = "
        "i.pedido_id)\r\n    inner join vendedores v on (pe.vendedor_id = v.acodvendedor)\r\n    inner join produtos "
        "p on (i.produto_id = p.acodproduto)\r\n  where pe.id = :id and i.status <> 'C' "
        "\r\n";
    sql += "    and (not p.tipoproduto in ('" + brevanto::TTiposProduto::ServicoComICMS() + "','" +
           brevanto::TTiposProduto::ServicoSemICMS() + "')) \r\n";
    // Both branches demand lfaturado = 'F'; the setting only adds 'A' in front of the same status
    // list.
    if (reservarPedidoNoSalvar)
        sql += "    and pe.status in ('A'," + lista + ") and lfaturado = 'F' \r\n";
    else
        sql += "    and pe.status in (" + lista + ") and lfaturado = 'F' \r\n";
    // The twelve positions are all the inner columns before the sum; a column added to the inner
    // select must be added here too, or Firebird rejects the statement.
    sql += "  group by 1,2,3,4,5,6,7,8,9,10,11,12\r\n";
    // The left join keeps products that have nothing reserved, and the outer coalesce shows them
    // with 0.
    sql += ") a left join estoq_reserv e on (a.id = e.pedido_id and a.acodproduto = e.acodproduto)\r\n";
    sql += "order by a.numero, a.acodproduto";
    return sql;
}

std::vector<TLinhaReservaPedido> LerReservasPorPedido(db::Database& banco, db::Transaction& tx, std::int32_t pedidoId,
                                                      bool reservarPedidoNoSalvar) {
    db::Statement st(banco, tx, SqlReservasPorPedido(reservarPedidoNoSalvar));
    st.SetParam("id", pedidoId);
    st.Open();
    std::vector<TLinhaReservaPedido> r;
    while (st.Fetch()) {
        TLinhaReservaPedido l;
        // Trimming removes any padding the CASE gives to "PV", which is shorter than the other
        // codes.
        l.tipo = rtl::Trim(Texto(st.Value(0)));
        l.id = Inteiro(st.Value(1));
        l.numero = Inteiro(st.Value(2));
        l.dataEmissao = st.Value(3).IsNull() ? 0 : st.Value(3).AsDateTime();
        l.clienteId = Texto(st.Value(4));
        l.nomeCliente = Texto(st.Value(5));
        l.produto = Texto(st.Value(6));
        l.referencia = Texto(st.Value(7));
        l.vendedorId = Inteiro(st.Value(8));
        l.nomeVendedor = Texto(st.Value(9));
        l.descricao = Texto(st.Value(10));
        l.unidade = Texto(st.Value(11));
        l.quantPed = Numero(st.Value(12));
        // The inner select yields 13 columns (0 to 12), so quant_res, added by the outer one, is
        // at index 13.
        l.quantRes = Numero(st.Value(13));
        r.push_back(std::move(l));
    }
    st.Close();
    return r;
}

std::string TextoNumeroReserva(const TLinhaReservaPedido& l) {
    // The number is zero-filled to ten digits: type "PV" and number 123 give "PV 0000000123".
    return rtl::Format("%s %.10d", l.tipo.c_str(), l.numero);
}

}  // namespace roderad
