/*
 * Turns the choices of the order search into the parts of a query, and supplies the texts that go
 * with its results. SqlPesquisaPedidoVenda is the centre: it gets type and status letters from bit
 * sets through the two Letras functions, adds the company, invoicing and field conditions, and
 * returns clauses and bound values for the caller to assemble. The functions keep no state between
 * calls, so the caption, the status text and the ordering toggle can be asked for in any order.
 */
#include "uPesquisaPedidoVendaRegras.h"

#include "forms/uPesquisaRegras.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace roderad {

namespace {

struct TBitLetra {
    int bit;
    char letra;
};

// Type bits in the order their letters are written.
constexpr TBitLetra kTipos[] = {{TipoBitDAV, 'V'},
                                {TipoBitDAT, 'T'},
                                {TipoBitPreVenda, 'P'},
                                {TipoBitOSPedido, 'S'},
                                {TipoBitOrcamentoPedido, 'O'},
                                {TipoBitOSService, 'R'},
                                {TipoBitOrcamentoService, 'X'}};
// The table's order is the order of the letters, not that of the bits: a filter of 9 (8 + 1) gives
// "CA".
constexpr TBitLetra kStatus[] = {{8, 'C'}, {1, 'A'}, {2, 'P'}, {4, 'B'}};

// "tipo" with "VP" gives tipo in ('V','P'). Empty letras would give "in ()", which is not valid
// SQL, so callers test for it first.
std::string ListaIn(const std::string& coluna, const std::string& letras) {
    std::string in = coluna + " in (";
    for (std::size_t i = 0; i < letras.size(); ++i)
        in += (i ? "," : "") + core::QuotedSqlStr(std::string(1, letras[i]));
    return in + ")";
}

// The last instant of the day that starts at `dia`.
rtl::TDateTime FimDoDia(rtl::TDateTime dia) { return dia + 86399999.0 / 86400000.0; }

}  // namespace

// 17 (1 + 16) gives "VO". Bits missing from the table are dropped, so TipoBitCompra alone gives an
// empty string.
std::string LetrasTipoPesquisa(int tipos) {
    std::string r;
    for (const auto& t : kTipos)
        if (tipos & t.bit) r += t.letra;
    return r;
}

// Both special values contain all four status bits and would otherwise give "CAPB". An empty
// result can also mean that no known bit was set, as with 16, so a caller that must tell the two
// apart has to test the filter itself.
std::string LetrasStatusPesquisa(int filtroStatus) {
    if (filtroStatus == -1 || filtroStatus == 95) return {};
    std::string r;
    for (const auto& s : kStatus)
        if (filtroStatus & s.bit) r += s.letra;
    return r;
}

// Conditions and their values are added together, so each ":name" in where has its entry in
// parametros. The conditions are meant to be joined by AND, and selectList, from and orderBy carry
// no SQL keyword of their own.
TSqlPesquisaPedidoVenda SqlPesquisaPedidoVenda(int tipos, int faturado, int filtroStatus, int campo,
                                               const std::string& texto, const std::string& empresa) {
    TSqlPesquisaPedidoVenda q;
    q.selectList = "id, numero, valorpedido, nomecliente, dataemissao, status";
    q.from = "roderad";
    const std::string letrasTipo = LetrasTipoPesquisa(tipos);
    // A type set without known letters adds no condition and so finds every type, whereas a status
    // filter without letters finds nothing.
    if (!letrasTipo.empty()) q.where.push_back(ListaIn("tipo", letrasTipo));
    if (!empresa.empty()) {
        q.where.push_back("acodempresa = :acodempresa");
        q.parametros.emplace_back("acodempresa", rtl::Variant(empresa));
    }
    if (faturado == 1)
        q.where.push_back("lfaturado = 'T'");
    else if (faturado == -1)
        q.where.push_back("lfaturado = 'F'");
    if (filtroStatus != -1 && filtroStatus != 95) {
        // A filter naming no status at all finds nothing rather than every order.
        const std::string letras = LetrasStatusPesquisa(filtroStatus);
        q.where.push_back(letras.empty() ? std::string("1 = 0") : ListaIn("status", letras));
    }
    // Only an empty text counts as not filled. Blanks alone count as filled: in the number field
    // they are trimmed away and the conversion raises its error.
    const bool preenchido = !texto.empty();
    switch (campo) {
        case CampoNumero:
            if (preenchido) {
                q.where.push_back("numero = :numero");
                q.parametros.emplace_back("numero", rtl::Variant(rtl::StrToInt(rtl::Trim(texto))));
            }
            q.orderBy = preenchido ? "numero" : "numero desc";
            break;
        case CampoNomeCliente:
            if (preenchido) {
                // A search by beginning: "MAR" is bound as "MAR%". The text is not trimmed, so a
                // leading blank is part of what is searched.
                const std::string padrao = texto + "%";
                q.where.push_back("nomecliente like " + forms::ParametroLike(":nomecliente", padrao));
                q.parametros.emplace_back("nomecliente", rtl::Variant(padrao));
                q.orderBy = "nomecliente, numero desc";
            } else {
                q.definirOrdem = false;
            }
            break;
        case CampoDataEmissao:
        case CampoDataConclusao: {
            const std::string coluna = campo == CampoDataEmissao ? "dataemissao" : "dataconclusao";
            if (preenchido) {
                // The cast drops the time of day, so the range covers the whole day: 45000.75
                // becomes 45000, and the end is that plus 86399999/86400000, which is
                // 23:59:59.999. Since between includes both ends, stopping one millisecond short
                // keeps the next day's midnight out.
                const rtl::TDateTime dia = static_cast<double>(static_cast<long long>(forms::DataPesquisada(texto)));
                q.where.push_back(coluna + " between :data_inicio and :data_fim");
                q.parametros.emplace_back("data_inicio", rtl::Variant::FromDate(dia));
                q.parametros.emplace_back("data_fim", rtl::Variant::FromDate(FimDoDia(dia)));
            }
            // Set with an empty box too: dates ascend, and within equal dates the highest number
            // comes first.
            q.orderBy = coluna + ", numero desc";
            break;
        }
        default:
            throw core::EOperacaoInvalida("Campo de Pesquisa não implementado");
    }
    return q;
}

// One caption is chosen even for several types: 3 (DAV and pre-sale) gives the DAV caption because
// it stands first in the table. A set holding only TipoBitCompra matches nothing and keeps atual.
std::string TituloPesquisaPedidoVenda(int tipos, const std::string& atual) {
    struct TTitulo {
        int bit;
        const char* titulo;
    };
    static const TTitulo titulos[] = {
        {TipoBitDAV, "Pesquisa de Roderad - DAV"},
        {TipoBitDAT, "Pesquisa de Roderad - DAT"},
        {TipoBitPreVenda, "Pesquisa de Roderad - Pré Venda"},
        {TipoBitOSPedido, "Pesquisa de Roderad - OS (Roderad)"},
        {TipoBitOrcamentoPedido, "Pesquisa de Roderad - Orçamento (Roderad)"},
        {TipoBitOSService, "Pesquisa de Roderad - OS (Service)"},
        {TipoBitOrcamentoService, "Pesquisa de Roderad - Orçamento (Service)"},
    };
    for (const auto& t : titulos)
        if (tipos & t.bit) return t.titulo;
    return atual;
}

// The match is exact, so a lower-case or padded letter gives an empty text. "P" here is a status,
// unrelated to the "P" of the document types.
std::string DescricaoStatusPesquisaPedidoVenda(const std::string& status) {
    if (status == "A") return "Aberto";
    if (status == "B") return "Baixado";
    if (status == "C") return "Cancelado";
    if (status == "P") return "Finalizado";
    return {};
}

// Repeated clicks alternate between the two orderings; coming from another column starts again at
// ascending.
std::string AlternarOrdemStatus(const std::string& atual) { return atual == "status" ? "status desc" : "status"; }

}  // namespace roderad
