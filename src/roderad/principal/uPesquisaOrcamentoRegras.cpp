/*
 * Builds the parts of a search query over the roderad table, narrowed by one chosen field, by
 * status, by order type and optionally by salesperson. SqlPesquisaOrcamento fills a select list
 * and joins, then gathers conditions and their bound values side by side, so each placeholder in a
 * condition needs a parameter of the same name. The right for the field is checked before the
 * typed text is looked at. The smaller functions map a field to its right and refusal text, and a
 * status bit mask to letters. Nothing is executed here and no state is kept between calls.
 */
#include "uPesquisaOrcamentoRegras.h"

#include "forms/uPesquisaRegras.h"
#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace roderad {

// Plate and number fall to the default and need no right, as does a field value outside the list.
std::string DireitoCampoPesquisaOrcamento(int campo) {
    switch (campo) {
        case CampoOSCliente:
            return "S_PESQ_NOME_CLI";
        case CampoOSDataEmissao:
            return "S_PESQ_DATA";
        case CampoOSTipoVeiculo:
            return "S_PESQ_TIPO_VEI";
        case CampoOSChassi:
            return "S_PESQ_CHAS_VEI";
        case CampoOSDescricaoVeiculo:
            return "S_PESQ_DESC_VEI";
        case CampoOSModeloVeiculo:
            return "S_PESQ_MOD_VEI";
        case CampoOSSituacao:
            return "S_PESQ_SITU_OS";
        default:
            return "";
    }
}

// Covers the same seven fields as DireitoCampoPesquisaOrcamento; a field given a right there but
// no text here would be refused with an empty message.
std::string MensagemSemDireitoPesquisaOrcamento(int campo) {
    switch (campo) {
        case CampoOSCliente:
            return "Usuário sem permissão para pesquisar pelo nome do cliente";
        case CampoOSDataEmissao:
            return "Usuário sem permissão para pesquisar pela data de emissão";
        case CampoOSTipoVeiculo:
            return "Usuário sem permissão para pesquisar pelo tipo de veículo";
        case CampoOSChassi:
            return "Usuário sem permissão para pesquisar pelo chassi do veículo";
        case CampoOSDescricaoVeiculo:
            return "Usuário sem permissão para pesquisar pela descrição do veículo";
        case CampoOSModeloVeiculo:
            return "Usuário sem permissão para pesquisar pelo modelo do veículo";
        case CampoOSSituacao:
            return "Usuário sem permissão para pesquisar pela modelo da(o) OS/Orçamento";
        default:
            return "";
    }
}

// An empty result has two meanings: the radio group decides (-1 or 95), or none of the five bits
// is set. The caller therefore tests -1 and 95 again. Example: 10 is 8 + 2 and gives "CP".
std::string LetrasStatusPesquisaOrcamento(int filtroStatus) {
    if (filtroStatus == -1 || filtroStatus == 95) return "";
    std::string letras;
    for (auto [bit, letra] :
         {std::pair{8, 'C'}, std::pair{1, 'A'}, std::pair{2, 'P'}, std::pair{32, 'Y'}, std::pair{4, 'B'}})
        if (filtroStatus & bit) letras += letra;
    return letras;
}

TSqlPesquisaOrcamento SqlPesquisaOrcamento(bool ordemServico, int filtroStatus, int statusRadio, int campo,
                                           const std::string& texto,
                                           const std::function<bool(const std::string&)>& temPermissao,
                                           std::optional<int> vendedor) {
    TSqlPesquisaOrcamento q;
    q.selectList =
        "p.id, p.numero, c.anome, p.dataemissao, vt.adescricao, p.status, case p.status  when 'A' then 'Aberto' when "
        "'B' then 'Baixado' when 'C' then 'Cancelado' when 'X' then 'Bx. no Caixa' when 'Y' then 'Ag. Pgto Serviços' "
        "when 'P' then 'Ag. Pagamento' end as AStatus, p.placa, p.nomecliente, p.valorpedido, c.acodcliente, p.tipo, "
        "case p.tipo when 'X' then 'Orcamento' when 'R' then 'Ordem de Serviço' end ATipo, v.num_chassi, "
        "v.descr_veiculo, s.descricao situacao, p.vendedor_id";
    // Left joins keep orders without a customer, vehicle or situation row in an unfiltered list.
    // The aliases here are the ones the select list and the conditions below use.
    q.from =
        "roderad p left join cliente c on (p.cliente_id = c.acodcliente) left join veiculos v on (p.placa = v.placa) "
        "left join veiculos_tipos vt on (v.tipo_id = vt.id) left join situacoes s on (p.situacao = s.id) ";

    const std::string direito = DireitoCampoPesquisaOrcamento(campo);
    // An unset temPermissao counts as lacking the right, so fields that need one are refused.
    if (!direito.empty() && !(temPermissao && temPermissao(direito)))
        throw core::ESecurityError(MensagemSemDireitoPesquisaOrcamento(campo));

    auto like = [&q, &texto](const std::string& coluna) {
        std::string t = rtl::AnsiUpperCase(texto);
        // Text without a wildcard becomes a prefix search: "abc" is bound as "ABC%". Text that
        // already has one keeps its own pattern, so "%abc" is bound as "%ABC".
        if (t.find('%') == std::string::npos) t += "%";
        q.where.push_back(coluna + " like " + forms::ParametroLike(":texto", t));
        q.parametros.emplace_back("texto", t);
    };
    // Blank text adds no field condition, and an unknown field is then accepted without an error.
    if (!rtl::Trim(texto).empty()) {
        switch (campo) {
            case CampoOSPlaca:
                like("p.placa");
                break;
            case CampoOSCliente:
                like("p.nomecliente");
                break;
            case CampoOSDataEmissao: {
                const rtl::TDateTime dia = rtl::DateOf(forms::DataPesquisada(texto));
                q.where.push_back("p.dataemissao between :inicio and :fim");
                q.parametros.emplace_back("inicio", rtl::Variant::FromDate(dia));
                // Date values count in days, so this is the next midnight less one millisecond,
                // keeping orders issued at any hour of the day within the inclusive range.
                q.parametros.emplace_back("fim", rtl::Variant::FromDate(dia + 1 - 1.0 / rtl::MSecsPerDay));
                break;
            }
            case CampoOSNumero:
                q.where.push_back("p.numero = :numero");
                q.parametros.emplace_back("numero", rtl::StrToInt(rtl::Trim(texto)));
                break;
            case CampoOSTipoVeiculo:
                like("vt.adescricao");
                break;
            case CampoOSChassi:
                like("v.num_chassi");
                break;
            case CampoOSDescricaoVeiculo:
                like("v.descr_veiculo");
                break;
            case CampoOSModeloVeiculo:
                like("v.modelo");
                break;
            case CampoOSSituacao:
                like("s.descricao");
                break;
            default:
                throw core::EOperacaoInvalida("Campo de Pesquisa não implementado");
        }
    }
    const std::string letras = LetrasStatusPesquisaOrcamento(filtroStatus);
    if (filtroStatus == -1 || filtroStatus == 95) {
        // Indexed by statusRadio, so the order must follow the radio buttons; 4 or any other value
        // outside 0 to 3 leaves the status unrestricted.
        static const char* const kRadio[] = {"A", "P", "B", "Y"};
        if (statusRadio >= 0 && statusRadio < 4)
            q.where.push_back(std::string("p.status = '") + kRadio[statusRadio] + "'");
    } else if (!letras.empty()) {
        std::string lista;
        // "CP" becomes 'C','P'. The letters come from a fixed set, not from typed text, so they
        // are written into the SQL directly.
        for (char l : letras) lista += std::string(lista.empty() ? "" : ",") + "'" + l + "'";
        q.where.push_back("p.status in (" + lista + ")");
    }
    q.where.push_back(ordemServico ? "p.tipo = 'R'" : "p.tipo = 'X'");
    // Tests whether a salesperson was given, not the code's value, so a code of 0 still restricts
    // the result.
    if (vendedor) {
        q.where.push_back("p.vendedor_id = :vendedor");
        q.parametros.emplace_back("vendedor", *vendedor);
    }
    return q;
}

}  // namespace roderad
