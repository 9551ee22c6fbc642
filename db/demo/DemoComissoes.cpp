/*
 * Fills the commission tables for salesperson 1 from orders and receivables already in the
 * database. A first query lists the months that have orders; each month gets an invoice, and the
 * id it returns is handed to the statement that inserts its entries. One more invoice takes its
 * entries from receivables. Invoice values are summed from the entries, so that update has to stay
 * behind both sets of inserts.
 */
#include "demo/DemoComissoes.h"

#include <utility>
#include <vector>

#include "db/Firebird.h"
#include "rtl/Format.h"

namespace dbcreate::demo {

void GenerateComissoes(db::Database& database, db::Transaction& tx, int) {
    std::vector<std::pair<int, int>> meses;
    {
        // The filter matches the one in the entries' insert below, so a month listed here has at
        // least one order to enter. The ordering puts the newest month last, which the loop relies
        // on.
        db::Statement st(database, tx,
                         "select distinct extract(year from dataemissao), extract(month from dataemissao) from roderad "
                         "where vendedor_id = 1 and status in ('B', 'C') and tipo in ('V', 'P') order by 1, 2");
        st.Open();
        while (st.Fetch()) meses.emplace_back(st.AsInteger(0), st.AsInteger(1));
    }

    db::Statement fatura(database, tx,
                         "insert into comissoes_fatura (numero, vendedor_id, status, dt_ini, dt_fin) values (:numero, "
                         "1, :status, :dt_ini, :dt_fin) returning id");
    // An order of 500.00 with status 'C' gives type '02' and value -10.00; with status 'B' it
    // gives '01' and 10.00.
    db::Statement lancamentos(
        database, tx,
        "insert into comissoes_lanc (comissoes_fatura_id, pedido_id, dh_lanc, observacao, tipo_op, origem, "
        "base_calculo, percentual, valor, id_ref) select :fatura_id, r.id, r.dataemissao, case mod(r.id, 4) when 0 "
        "then 'Venda ' || r.numero else '' end, case r.status when 'C' then '02' else '01' end, case mod(r.id, 3) "
        "when 0 then '01' when 1 then '03' else '05' end, r.valorpedido, 2, case r.status when 'C' then -0.02 else "
        "0.02 end * r.valorpedido, r.numero from roderad r where r.vendedor_id = 1 and r.status in ('B', 'C') and "
        "r.tipo in ('V', 'P') and extract(year from r.dataemissao) = :ano and extract(month from r.dataemissao) = "
        ":mes");
    for (std::size_t i = 0; i < meses.size(); ++i) {
        const auto [ano, mes] = meses[i];
        const bool ultima = i + 1 == meses.size();
        // Year 2024 and month 3 give "001-202403/A"; the zero padding keeps the numbers in month
        // order when sorted as text.
        fatura.SetParam("numero", rtl::Variant(rtl::Format("001-%.4d%.2d/A", ano, mes)));
        fatura.SetParam("status", rtl::Variant(ultima ? "A" : "F"));
        fatura.SetParam("dt_ini", rtl::Variant(rtl::Format("%.4d-%.2d-01", ano, mes)));
        fatura.SetParam("dt_fin", ultima ? rtl::Variant::Null()
                                         : rtl::Variant::FromDate(rtl::EndOfTheMonth(rtl::EncodeDate(ano, mes, 1))));
        // The insert is opened like a query to read the id it returns, then closed so the same
        // statement can run again for the next month.
        fatura.Open();
        fatura.Fetch();
        const int id = fatura.AsInteger(0);
        fatura.Close();
        lancamentos.SetParam("fatura_id", rtl::Variant(id));
        lancamentos.SetParam("ano", rtl::Variant(ano));
        lancamentos.SetParam("mes", rtl::Variant(mes));
        lancamentos.Execute();
    }

    // The instalment invoice: one entry per receivable of the salesperson's orders.
    db::Statement parc(database, tx,
                       "insert into comissoes_fatura (numero, vendedor_id, status, dt_ini) values ('001-000000/I', 1, "
                       "'A', '2024-01-01') returning id");
    parc.Open();
    parc.Fetch();
    const int idParc = parc.AsInteger(0);
    parc.Close();
    // A receivable of 200.00 gives an entry of 3.00. The order's status is not tested here, unlike
    // in the monthly entries.
    db::Statement lancParc(
        database, tx,
        "insert into comissoes_lanc (comissoes_fatura_id, pedido_id, contas_receber_id, dh_lanc, observacao, tipo_op, "
        "origem, base_calculo, percentual, valor) select :fatura_id, r.id, cr.id, cr.data_emissao, '', '01', case "
        "mod(cr.id, 2) when 0 then '01' else '04' end, cr.valor_nominal, 1.5, cr.valor_nominal * 0.015 from "
        "contasreceber cr inner join roderad r on (r.id = cr.pedido_id) where r.vendedor_id = 1");
    lancParc.SetParam("fatura_id", rtl::Variant(idParc));
    lancParc.Execute();

    // There is no where clause, so invoices already in the table are recalculated too; coalesce
    // turns the null sum of one without entries into 0.
    db::Statement total(database, tx,
                        "update comissoes_fatura f set valor = coalesce((select sum(l.valor) from comissoes_lanc l "
                        "where l.comissoes_fatura_id = f.id), 0)");
    total.Execute();

    // A few open receivables under the company's situations, protest and lawyer.
    db::Statement situacoes(
        database, tx,
        "update contasreceber set situacao = case mod(id, 5) when 0 then '1' when 1 then '2' when 2 "
        "then 'P' when 3 then 'V' else 'D' end where status = 'A' and mod(id, 6) = 0");
    // Ids 6, 12, 18, 24 and 30 get '2', 'P', 'V', 'D' and '1': multiples of 6 run through all five
    // remainders.
    situacoes.Execute();
}

}  // namespace dbcreate::demo
