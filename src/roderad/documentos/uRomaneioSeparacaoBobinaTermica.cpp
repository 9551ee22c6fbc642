/*
 * Composes the picking list of one order as receipt markup and hands the finished text to the
 * receipt printer once per copy. The constructor turns the station's settings into a bundle of
 * named keys, and the later steps read their switches and counts from it. ImprimirDocumento asks
 * MontarTexto for the text; MontarTexto opens the item query, walks it once to measure the columns
 * and once more to print them. The helpers append to the shared buffer texto_, so the order of the
 * calls is the order on paper, and MontarTexto has to clear the buffer first.
 */
#include "uRomaneioSeparacaoBobinaTermica.h"

#include <algorithm>

#include "brevanto/dmEmpresas.h"
#include "brevanto/uConsultas.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uLogSistema.h"
#include "db/DataSet.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uFormatador.h"
#include "roderad/impressoras/uPosPrinterModelos.h"
#include "roderad/impressoras/uPrintingDevice.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace roderad {

namespace {

// The paper width in characters. The column sums in MontarTexto repeat the number 56, so another
// width has to change in both places.
const std::string kTracos(56, '-');

// Counts characters, not bytes: "AÇO" is four bytes in UTF-8 but takes three columns.
int Largura(const std::string& s) { return static_cast<int>(rtl::Utf8Length(s)); }

// A field of the query as text of the markup.
std::string Campo(brevanto::IConsulta& q, const char* nome) { return TextoLiteral(q.FieldByName(nome).AsString()); }

}  // namespace

TRomaneioSeparacaoBobinaTermica::TRomaneioSeparacaoBobinaTermica(const TAmbienteRomaneioSeparacao& ambiente,
                                                                 int pedidoId, bool todosItens, bool visualizar,
                                                                 std::string tipoEntrega, int ordemItens)
    : TCustomImpressorRomaneioSeparacao(ambiente, pedidoId, todosItens, visualizar, std::move(tipoEntrega), ordemItens),
      configuracao_(core::TConfiguration::Create()),
      conferenciaWms_(ambiente.conferenciaWms),
      dispositivo_(ambiente.dispositivo) {
    // Runs once the base is built, because it reads CodCliente and the printer settings from
    // there.
    CriarConfiguracaoImpressora();
}

TRomaneioSeparacaoBobinaTermica::~TRomaneioSeparacaoBobinaTermica() = default;

void TRomaneioSeparacaoBobinaTermica::CriarConfiguracaoImpressora() {
    core::IConfiguration& b = *configuracao_;
    // The personalisation number is read at this point only, so after SetCodCliente the bundle
    // keeps the old switches until this method runs again.
    const bool modelo = CodCliente() != 30;
    b.SetBoolean("modelo.imprimir_espaco_assinatura", modelo);
    b.SetBoolean("modelo.imprimir_marca", modelo);
    b.SetBoolean("modelo.imprimir_info_volume", modelo);
    // Without settings the bundle holds just the three switches above; the later reads then fall
    // back on their defaults: five feed lines, one copy and no cut.
    if (!ConfigImpressora()) return;
    brevanto::TImpressoraRomaneioSepConfig& c = *ConfigImpressora();
    b.SetString("device.type", NomeTipoDispositivo(c.TipoComunicacao()));
    b.SetString("device.serial.port", c.Porta());
    b.SetString("device.serial.baud", c.Velocidade());
    b.SetString("device.spooler.printer", c.NomeImpPadrao());
    b.SetString("printer.escpos.model", NomeModeloPosPrinter(c.Modelo()));
    b.SetBoolean("impressao.ativar_guilhotina", c.AtivarGuilhotina());
    b.SetInteger("impressao.qtde_linhas_avancar", c.QtdeLinhasAvancar());
    b.SetInteger("impressao.qtde_vias", c.QtdeVias());
}

bool TRomaneioSeparacaoBobinaTermica::UsaImpressoraSistema() const {
    return rtl::SameText(configuracao_->GetString("device.type"), "SPOOLER");
}

void TRomaneioSeparacaoBobinaTermica::AppendLine(const std::string& linha) {
    texto_ += linha;
    texto_ += "\r\n";
}

// Returns the query with its parameters bound but not opened, so that MontarTexto can record the
// moment between the two steps.
std::shared_ptr<brevanto::IConsulta> TRomaneioSeparacaoBobinaTermica::CriarConsultaItens() {
    auto q = std::make_shared<brevanto::TConsulta>(&Banco(), &Transacao());
    q->SQL().SetText(SqlItensRomaneio(TConsultaRomaneio::BobinaTermica, Agrupado(), !TodosItens(), OrdemItens()));
    for (const auto& [nome, valor] : Parametros()) q->ParamByName(nome).SetValue(valor);
    return q;
}

void TRomaneioSeparacaoBobinaTermica::ImprimirCabecalho() {
    core::IConfiguration& b = *configuracao_;
    // CriarConfiguracaoImpressora does not set this key; the spacing tag appears only when the key
    // was put into the bundle by other means, such as Configuracao().
    if (b.ContainsKey("impressao.espacamento_entre_linhas"))
        texto_ += rtl::Format("<set ls=%d>", b.GetInteger("impressao.espacamento_entre_linhas"));
    std::string razao, fantasia, endereco, bairro, cidade, uf, cnpj, ie;
    // With no company source the strings stay empty and the heading lines still print, with blanks
    // in their place.
    if (brevanto::TEmpresas* empresas = Cabecalho().empresas) {
        brevanto::TEmpresas& e = *empresas;
        razao = TextoLiteral(e.GetRazaoSocial());
        fantasia = TextoLiteral(e.GetFantasia());
        endereco = TextoLiteral(e.EnderecoCompleto());
        bairro = TextoLiteral(e.GetBairro());
        cidade = TextoLiteral(e.GetCidade());
        uf = TextoLiteral(e.GetUF());
        // Kept raw because the mask below has to work on the plain number; the masked result then
        // goes through TextoLiteral.
        cnpj = e.GetCGC();
        ie = TextoLiteral(e.GetCGF());
    }
    AppendLine(rtl::Format("<e><fa><n><ac>%s<fb><ae>", razao));
    AppendLine(rtl::Format("<e><ac>%s", fantasia));
    AppendLine(rtl::Format("<e><ac>%s", endereco));
    AppendLine(rtl::Format("<e><ac>%s, %s-%s", bairro, cidade, uf));
    AppendLine(
        rtl::Format("<e><ac>CNPJ: %s IE: %s", TextoLiteral(core::FormatMaskText("99.999.999/9999-99;0", cnpj)), ie));
    AppendLine("<e><ae>" + kTracos + "<fb>");
    AppendLine("<e><ac><n>MERCADORIAS PARA SEPARACAO<fb><c>");
    AppendLine(rtl::Format("<e><ac><n>%s<fb>", rtl::RemoveAccents(brevanto::DescricaoTipoEntrega(TipoEntrega()))));
    if (const std::string entrega = EnderecoEntregaPedido(Banco(), Transacao(), PedidoId()); !entrega.empty())
        AppendLine("<e><ae>" + rtl::RemoveAccents(entrega));
    AppendLine("<e><ae>" + kTracos);
    AppendLine(rtl::Format("<e><ae>Data/Hora: %s", rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now())));
}

void TRomaneioSeparacaoBobinaTermica::ImprimirCabecalhoColunas() {
    AppendLine("<ae>" + kTracos);
    // MontarTexto reads the same key with the same default, so the heading and the brand column
    // agree.
    if (configuracao_->GetBooleanDef("modelo.imprimir_marca", true))
        AppendLine("<e><ae>* | COD | REF | MARCA | LOCAL | DESC          | QTD | UN");
    else
        AppendLine("<e><ae>* | COD | REF | LOCAL | DESCRICAO             | QTD | UN");
    AppendLine("<ae>" + kTracos);
}

void TRomaneioSeparacaoBobinaTermica::ImprimirAssinaturas() {
    AppendLine("<e><ae>" + kTracos);
    AppendLine("<e><ac>Data/Hora Ini. Separacao: ____/____/______  ____:____");
    AppendLine("<e><ac>Data/Hora Fim Separacao : ____/____/______  ____:____");
    AppendLine("<e><ac>Data/Hora Ini. Conferen.: ____/____/______  ____:____");
    AppendLine("<e><ac>Data/Hora Fim Conferen. : ____/____/______  ____:____");
    AppendLine("");
    AppendLine("<e><ac>__________________________________________");
    AppendLine("<e><ac>Assinatura do separador");
    AppendLine("<e><ac>__________________________________________");
    AppendLine("<e><ac>Assinatura do conferente");
}

std::string TRomaneioSeparacaoBobinaTermica::MontarTexto() {
    texto_.clear();
    core::IConfiguration& b = *configuracao_;
    InicioParcial();
    consulta_ = CriarConsultaItens();
    // Has to come before Open. If the query opens at 10:00:05 and another station adds an item at
    // 10:00:06, a moment taken at 10:00:07 would leave that item out of this list and of the next
    // partial one.
    MarcarMomentoConsulta();
    consulta_->Open();
    // Raised before a line is composed, so an empty list reaches neither the printer nor the
    // stamp.
    if (consulta_->IsEmpty()) throw core::ERecNotFoundError("Nenhum registro localizado para impressão");
    brevanto::IConsulta& q = *consulta_;

    ImprimirCabecalho();

    double somaQtde = 0, somaBruto = 0, somaLiq = 0;
    int contador = 1;
    int wp = 0, wr = 0, wl = 0, wm = 0;
    // First pass: finds the widest value of each column. It measures the text as Campo returns it,
    // the same form the second pass prints, so the padding fits.
    for (q.First(); !q.Eof(); q.Next()) {
        wp = std::max(wp, Largura(Campo(q, "produto_id")));
        wr = std::max(wr, Largura(Campo(q, "areferencia")));
        wl = std::max(wl, Largura(Campo(q, "alocalizacao")));
        wm = std::max(wm, Largura(Campo(q, "marca")));
    }

    // The order lines.
    auto pedido = std::make_shared<brevanto::TConsulta>(&Banco(), &Transacao());
    pedido->SQL().SetText(
        "select pd.numero, pd.tipo, pd.dataemissao, pd.vendedor_id, v.anome, pd.cliente_id, pd.nomecliente, "
        "pd.dataemissao, c.afone\r\nfrom pedidos pd\r\n left join cliente c on (pd.cliente_id = c.acodcliente)\r\n "
        "left join vendedores v on (pd.vendedor_id = v.acodvendedor)\r\nwhere pd.id = :pedido_id");
    pedido->ParamByName("pedido_id").SetAsInteger(PedidoId());
    pedido->Open();
    // These two serve the receipt code at the end as well; when the order is not found they stay 0
    // and empty, and no code is printed.
    int numero = 0;
    std::string tipo;
    if (!pedido->IsEmpty()) {
        pedido->First();
        numero = pedido->FieldByName("numero").AsInteger();
        tipo = rtl::Trim(pedido->FieldByName("tipo").AsString());
        // A null customer drops the name and phone lines only; the number, date and seller still
        // print. Customer 42 shows as 00042, order 1234 as 0000001234.
        if (!pedido->FieldByName("cliente_id").IsNull()) {
            AppendLine(rtl::Format("<e><ae>Cliente  : %5.5d-%-40.40s", pedido->FieldByName("cliente_id").AsInteger(),
                                   Campo(*pedido, "nomecliente")));
            AppendLine(rtl::Format("<e><ae>Fone     : %s", Campo(*pedido, "afone")));
        }
        const db::TField& data = pedido->FieldByName("dataemissao");
        AppendLine(
            rtl::Format("<e><ae>DAV/PV   : %.10d - %s", numero,
                        data.IsNull() ? std::string() : rtl::FormatDateTime("dd/mm/yyyy hh:nn", data.AsDateTime())));
        AppendLine(rtl::Format("<e><ae>Vendedor : %.3d-%-30.30s", pedido->FieldByName("vendedor_id").AsInteger(),
                               Campo(*pedido, "anome")));
    }

    ImprimirCabecalhoColunas();

    const bool marca = b.GetBooleanDef("modelo.imprimir_marca", true);
    // Room left for the brand: 12 is the three-digit line number plus three separators of three
    // characters. With wp 6, wr 14 and wm 30 it is 56 - 6 - 14 - 12 = 24, so a longer brand is cut
    // at 24. Very wide codes would make it negative, hence the floor of 0.
    const int wb = std::max(0, std::min(wm, 56 - wp - wr - 12));
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string textoMarca = Campo(q, "marca");
        // A blank or switched-off brand becomes an empty string, which the format still pads to
        // wb, so the separators stay in line.
        const std::string marcaLinha = (marca && !rtl::Trim(textoMarca).empty())
                                           ? rtl::Utf8PadRight(textoMarca, static_cast<std::size_t>(wm))
                                           : std::string();
        // A grouped line may stand for several items, so it is numbered by its position; an
        // ungrouped one carries the order's own item number.
        const int linha = Agrupado() ? contador : q.FieldByName("item_id").AsInteger();
        AppendLine(rtl::Format("<e><ae>%-3.3d | %-*s | %-*s | %-*s ", linha, wp, Campo(q, "produto_id"), wr,
                               Campo(q, "areferencia"), wb, rtl::Utf8Left(marcaLinha, static_cast<std::size_t>(wb))));

        const db::TField& campoQtde = q.FieldByName("sum_qtde");
        const double qtde = campoQtde.IsNull() ? 0.0 : campoQtde.AsFloat();
        // Up to three decimals, never an exponent.
        const std::string textoQtde = rtl::FormatFloat("0.###", qtde);
        const std::string descricao = Campo(q, "adescricao");
        const std::string localizacao = Campo(q, "alocalizacao");
        const std::string unidade = rtl::Trim(Campo(q, "aunidade"));
        const int d = Largura(rtl::Trim(descricao));
        const int lq = Largura(textoQtde);
        // Width left for the description on a one-line item: 10 is the indent of 2, the separator
        // of 3, two blanks and the unit of 3. With a location of 8 and the quantity "2.5" it is 56
        // - 8 - 3 - 10 = 35, so 30 characters fit on one line and 40 need two.
        const int a = 56 - wl - lq - 10;
        if (d <= a) {
            AppendLine(rtl::Format("<e><ae>  %-*s | %-*.*s %*s %3.3s", wl, localizacao, a, a, descricao, lq, textoQtde,
                                   unidade));
        } else {
            // The description now has the rest of the line, 56 - 8 - 5 = 43 in the same example,
            // and is cut beyond that. The quantity line below adds up to 56 too: 2 + 41 + 1 + 8 +
            // 1 + 3.
            const int w = std::max(0, std::min(d, 56 - wl - 5));
            AppendLine(rtl::Format("<e><ae>  %-*s | %-*.*s", wl, localizacao, w, w, descricao));
            AppendLine(rtl::Format("<e><ae>  %*s %8s %3.3s", 41, "", textoQtde, unidade));
        }
        somaQtde += qtde;
        const db::TField& bruto = q.FieldByName("peso_bruto");
        const db::TField& liquido = q.FieldByName("peso_liquido");
        // The weights are added as the query returns them; they are not multiplied by the quantity
        // here.
        somaBruto += bruto.IsNull() ? 0.0 : bruto.AsFloat();
        somaLiq += liquido.IsNull() ? 0.0 : liquido.AsFloat();
        ++contador;
    }

    AppendLine("<ae>" + kTracos);
    // The counter starts at 1 and moves on after each line, so three lines leave it at 4. This
    // counts lines, while the volumes below add up quantities.
    AppendLine(rtl::Format("<e><ae>Qtde Itens  : %d", contador - 1));
    if (b.GetBooleanDef("modelo.imprimir_info_volume", true)) {
        AppendLine(rtl::Format("<e><ae>Qtde Volumes: %g", somaQtde));
        AppendLine(rtl::Format("<e><ae>Peso Bruto  : %.2f Kg", somaBruto));
        AppendLine(rtl::Format("<e><ae>Peso Liquido: %.2f Kg", somaLiq));
    }
    if (b.GetBooleanDef("modelo.imprimir_espaco_assinatura", true))
        ImprimirAssinaturas();
    else
        AppendLine("<e><ae>" + kTracos);

    if (conferenciaWms_) {
        AppendLine("<ae><fa><n>   CODIGO DE RECEBIMENTO DAS MERCADORIAS<fb><c>");
        AppendLine("<ae>" + kTracos);
        std::string prefixoCodigo, prefixoTexto;
        // The bar code and the text under it differ for one type: order 1234 of type "R" is coded
        // SOS0000001234 but reads OS0000001234, while type "V" gives DAV0000001234 in both.
        if (tipo == "V")
            prefixoCodigo = prefixoTexto = "DAV";
        else if (tipo == "P")
            prefixoCodigo = prefixoTexto = "PV";
        else if (tipo == "T")
            prefixoCodigo = prefixoTexto = "DAT";
        else if (tipo == "R") {
            prefixoCodigo = "SOS";
            prefixoTexto = "OS";
        }
        // Another or a blank type leaves the prefix empty: the title and the rules print with no
        // code between them.
        if (!prefixoCodigo.empty()) {
            AppendLine(rtl::Format("<ac><code128 cs=\"A\" h=70>%s%.10d</code128>", prefixoCodigo, numero));
            AppendLine(rtl::Format("<ac><fa><n>%s%.10d<c>", prefixoTexto, numero));
        }
        AppendLine("<ae>" + kTracos);
    }

    // The blank lines go ahead of the cut tag, so the paper is fed before it is cut.
    const int avancar = b.GetIntegerDef("impressao.qtde_linhas_avancar", 5);
    for (int i = 0; i < avancar; ++i) AppendLine("");
    AppendLine("<set gui=\"f\">");
    if (b.GetBooleanDef("impressao.ativar_guilhotina", false)) AppendLine("<gui>");
    return texto_;
}

void TRomaneioSeparacaoBobinaTermica::ImprimirDocumento() {
    // Composed once for the whole run, so the copies carry the same items and the same time, and
    // the query's moment is recorded once. If a later copy fails, the error leaves the loop with
    // the earlier copies already sent.
    const std::string texto = MontarTexto();
    // A copy count below 1 (the settings dialog may store 0 while it is
    // edited) prints one copy.
    const int vias = std::max(1, configuracao_->GetIntegerDef("impressao.qtde_vias", 1));
    for (int i = 0; i < vias; ++i) {
        if (ImprimirCopia)
            ImprimirCopia(*configuracao_, texto);
        else
            ImprimirTextoPosPrinter(*configuracao_, texto, dispositivo_);
    }
}

}  // namespace roderad
