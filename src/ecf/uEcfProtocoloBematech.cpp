// The operations the Bematech-interface drivers (Bematech, Elgin) share.
#include "uEcfProtocoloBematech.h"

#include <cmath>
#include <utility>

#include "ov_api/uMoney.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "uEcfTextos.h"

namespace ecf {

namespace {

std::string WEcfProtocoloBematech(const std::string& utf8) { return TextoVendor(utf8); }
std::string Valor2EcfProtocoloBematech(Currency v) { return TextoValor2(v); }
// Payments and their reversal send amounts cut to cents through this one; prices, discounts,
// sangria, suprimento and the opening of the day go through Valor2EcfProtocoloBematech.
std::string TruncadoEcfProtocoloBematech(Currency v) { return TextoTruncado(v); }

}  // namespace

TEcfProtocoloBematech::TEcfProtocoloBematech(std::shared_ptr<core::IConfiguration> configuracao,
                                             std::shared_ptr<core::ILogger> logger, TVinculoVendor& vinculo,
                                             std::string prefixo, int larguraDescricao)
    : TEcfBibliotecaVendor(std::move(configuracao), std::move(logger), vinculo),
      prefixo_(std::move(prefixo)),
      larguraDescricao_(larguraDescricao) {}

// The library gets only the buffer's address, not its size, so tamanho must cover the longest
// answer of the function; just one byte for the ending zero is added to it.
std::string TEcfProtocoloBematech::TextoConsulta(const char* funcao, std::size_t tamanho, const std::string& acao,
                                                 bool zeros) {
    std::string out;
    Laco(acao, [&] {
        // A new buffer for each attempt, so nothing a failed call wrote remains in the next
        // answer.
        auto buf = BufferResposta(tamanho, zeros ? '\0' : ' ');
        int r = Chamar(funcao, buf.data());
        // Read before the code is judged; a repeated call overwrites it, so the text returned is
        // the one of the last attempt.
        out = TextoLido(buf);
        return r;
    });
    return out;
}

// Joins prefix and suffix in a buffer on the stack, so the usual call looks its function up
// without building a string: "Bematech_FI_" and "VendeItem" make a key of 21 characters.
void* TEcfProtocoloBematech::FuncaoVendor(std::string_view sufixo) const {
    char nome[96];
    const std::size_t n = prefixo_.size() + sufixo.size();
    void* f = nullptr;
    if (n < sizeof nome) {
        prefixo_.copy(nome, prefixo_.size());
        sufixo.copy(nome + prefixo_.size(), sufixo.size());
        // The view carries its length, so the name needs no ending zero in the buffer.
        f = Vinculo().Funcao(std::string_view(nome, n));
    } else {
        // A name of 96 characters or more takes the slower way through a string, which lives until
        // the lookup is done.
        f = Vinculo().Funcao(NomeFuncao(sufixo));
    }
    if (!f) throw rtl::Exception(rtl::Format("Impossivel carregar função %s", NomeFuncao(sufixo)));
    return f;
}

void TEcfProtocoloBematech::VerificarRetorno(int retorno) {
    // The code is judged before the status: when this check raises, the printer's status is not
    // consulted.
    VerificarCodigoRetorno(retorno);
    VerificarStatusImpressora();
}

void TEcfProtocoloBematech::DoFecharPortaSerial() {
    // Called once, outside the retry loop; any code other than 1 raises.
    if (ChamarFuncao("FechaPortaSerial") != 1) throw EECFError(0, "Erro tentando liberar a porta");
}

void TEcfProtocoloBematech::DoAbrirCupom(const std::shared_ptr<IConsumidor>& Consumidor, std::string& COO) {
    Laco("Abrir o Cupom Fiscal", [&] {
        // Without a consumer the three texts are empty, yet the library still receives valid
        // pointers to empty strings, not null ones. The strings are locals of the lambda so that
        // they outlive the call that reads them.
        std::string doc = Consumidor ? WEcfProtocoloBematech(Consumidor->GetDocumento()) : std::string();
        // The name is limited to 30 while still in UTF-8, before it is converted.
        std::string nome = Consumidor ? WEcfProtocoloBematech(rtl::Utf8Left(Consumidor->GetNome(), 30)) : std::string();
        std::string end = Consumidor ? WEcfProtocoloBematech(Consumidor->GetEndereco()) : std::string();
        return ChamarFuncao("AbreCupomMFD", doc.c_str(), nome.c_str(), end.c_str());
    });
    // Asked only after the loop has ended; if opening the coupon raises, COO keeps the caller's
    // value.
    ObterCOO(COO);
}

void TEcfProtocoloBematech::DoCancelarItem(int Item) {
    Laco("Cancelar o item", [&] {
        // The number goes as plain decimal text without padding: item 7 is "7".
        std::string item = std::to_string(Item);
        return ChamarFuncao("CancelaItemGenerico", item.c_str());
    });
}

void TEcfProtocoloBematech::DoCancelarCupom() {
    Laco("Cancelar o cupom", [&] { return ChamarFuncao("CancelaCupom"); });
}

// The additional description is not sent; this call of the library takes only the form and the
// amount.
void TEcfProtocoloBematech::DoEfetuarPagamento(const std::string& FormaPgto, const std::string&, Currency Valor) {
    Laco("Efetuar Pgto", [&] {
        std::string forma = WEcfProtocoloBematech(FormaPgto), valor = TruncadoEcfProtocoloBematech(Valor);
        return ChamarFuncao("EfetuaFormaPagamento", forma.c_str(), valor.c_str());
    });
}

void TEcfProtocoloBematech::VenderItemVendor(const std::string& Codigo, const std::string& Descricao,
                                             const std::string& aliquota, double Quantidade, const std::string&,
                                             Currency ValorUnitario, std::uint8_t TipoDesconto, Currency Desconto,
                                             bool TresCasasDecimais) {
    // Kept in the object to spare the name building and lookup on every item. It happens outside
    // the loop, so a missing function raises at once and is not retried.
    if (!vendeItem_) vendeItem_ = FuncaoVendor("VendeItem");
    using TVendeItem = int (*)(const char*, const char*, const char*, const char*, const char*, int, const char*,
                               const char*, const char*);
    // The cast is unchecked: the argument list in TVendeItem must match both the library's
    // function and the call below, and a change to one needs the same change in the others.
    const auto vendeItem = reinterpret_cast<TVendeItem>(vendeItem_);
    Laco("Vender Item", [&] {
        const std::string codigo = PadEsquerda(Codigo, 13);
        // The padded text is built in descricao_, whose room is reused by the next item; with a
        // width of 0 the caller's text is used directly.
        const std::string& descricao =
            larguraDescricao_ > 0 ? PadDireitaEm(descricao_, Descricao, larguraDescricao_) : Descricao;
        // These converted texts must stay named variables, since the library reads their pointers
        // during the call.
        const TTextoCp1252 c(codigo), d(descricao), a(aliquota);
        const std::string qtd = TextoDecimal(static_cast<long double>(Quantidade), 3);
        const std::string valor = Valor2EcfProtocoloBematech(ValorUnitario);
        const std::string desconto = Valor2EcfProtocoloBematech(Desconto);
        // The quantity goes with three decimals. Discount kind 1 sends "%", so the discount text
        // is a percentage; any other kind sends "$", an amount.
        return vendeItem(c.c_str(), d.c_str(), a.c_str(), "F", qtd.c_str(), TresCasasDecimais ? 3 : 2, valor.c_str(),
                         TipoDesconto == 1 ? "%" : "$", desconto.c_str());
    });
}

void TEcfProtocoloBematech::DoEstornarFormaPagamento(const std::string& FormaOrigem, const std::string& FormaDestino,
                                                     Currency Valor) {
    Laco("Estornar Forma de Pgto", [&] {
        std::string o = WEcfProtocoloBematech(FormaOrigem), d = WEcfProtocoloBematech(FormaDestino),
                    v = TruncadoEcfProtocoloBematech(Valor);
        return ChamarFuncao("EstornoFormasPagamento", o.c_str(), d.c_str(), v.c_str());
    });
}

// The number of instalments is not passed on to the library.
void TEcfProtocoloBematech::DoAbrirComprovanteVinculado(const std::string& FormaPgto, int, double Valor,
                                                        const std::string& COO) {
    Laco("Abrir Comprovante Não-Fiscal Vinculado", [&] {
        std::string forma = WEcfProtocoloBematech(FormaPgto), valor, coo;
        // Amount and COO go together: with a value of practically zero both stay empty texts,
        // otherwise both are filled. A value of 25.999 is cut to 25.99, not rounded.
        if (std::fabs(Valor) > 0.0001) {
            valor = rtl::FormatFloat("0.00", core::TruncateTo(-2, static_cast<long double>(Valor)));
            coo = WEcfProtocoloBematech(COO);
        }
        return ChamarFuncao("AbreComprovanteNaoFiscalVinculado", forma.c_str(), valor.c_str(), coo.c_str());
    });
}

void TEcfProtocoloBematech::DoFecharComprovanteVinculado() {
    Laco("Fechar Comprovante Não-Fiscal Vinculado", [&] { return ChamarFuncao("FechaComprovanteNaoFiscalVinculado"); });
}

void TEcfProtocoloBematech::DoAbrirRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                                        const std::string& Endereco) {
    Laco("Abre Recebimento Não-Fiscal MFD", [&] {
        // Unlike in DoAbrirCupom, the name goes at its full length.
        std::string a = WEcfProtocoloBematech(CPF), b = WEcfProtocoloBematech(Nome),
                    c = WEcfProtocoloBematech(Endereco);
        return ChamarFuncao("AbreRecebimentoNaoFiscalMFD", a.c_str(), b.c_str(), c.c_str());
    });
}

void TEcfProtocoloBematech::DoEfetuarPagamentoRecebimento(const std::string& FormaPgto, Currency Valor,
                                                          const std::string& Parcelas, const std::string& Descricao) {
    Laco("Efetuar Pgto MFD", [&] {
        // The payment form of a receipt uses the library's MFD call, which also takes the
        // instalments and a description as texts; DoEfetuarPagamento sends only form and amount.
        std::string f = WEcfProtocoloBematech(FormaPgto), v = TruncadoEcfProtocoloBematech(Valor),
                    p = WEcfProtocoloBematech(Parcelas), d = WEcfProtocoloBematech(Descricao);
        return ChamarFuncao("EfetuaFormaPagamentoMFD", f.c_str(), v.c_str(), p.c_str(), d.c_str());
    });
}

void TEcfProtocoloBematech::DoCancelarRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                                           const std::string& Endereco) {
    Laco("Cancela Recebimento Não-Fiscal MFD", [&] {
        // The same three texts in the same order as DoAbrirRecebimentoNaoFiscal sends them.
        std::string a = WEcfProtocoloBematech(CPF), b = WEcfProtocoloBematech(Nome),
                    c = WEcfProtocoloBematech(Endereco);
        return ChamarFuncao("CancelaRecebimentoNaoFiscalMFD", a.c_str(), b.c_str(), c.c_str());
    });
}

void TEcfProtocoloBematech::DoLeituraX(bool ViaSerial) {
    if (ViaSerial)
        Laco("Efetuar Leitura X Via Serial", [&] { return ChamarFuncao("LeituraXSerial"); });
    else
        Laco("Efetuar Leitura X", [&] { return ChamarFuncao("LeituraX"); });
}

void TEcfProtocoloBematech::DoReducaoZ() {
    Laco("Fazer a Redução Z", [&] {
        // The casts give both arguments the type const char*, from which ChamarFuncao builds the
        // signature; a bare nullptr would be deduced as its own type. DoReducaoZAjusteRelogio
        // calls the same function with real texts in these places.
        return ChamarFuncao("ReducaoZ", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr));
    });
}

void TEcfProtocoloBematech::DoReducaoZAjusteRelogio(TDateTime DataHora) {
    Laco("Fazer a Redução Z com ajuste do relógio", [&] {
        // Both texts come from the caller's DataHora, so a repeated call sends the same moment
        // again and not a later one. In the time format "nn" stands for the minutes, as "mm" is
        // the month.
        std::string data = rtl::FormatDateTime("dd/mm/yy", DataHora);
        std::string hora = rtl::FormatDateTime("hh:nn:ss", DataHora);
        return ChamarFuncao("ReducaoZ", data.c_str(), hora.c_str());
    });
}

// The remark is not sent; the library's call takes the amount alone.
void TEcfProtocoloBematech::DoSangria(Currency Valor, const std::string&) {
    Laco("Fazer Sangria", [&] {
        std::string v = Valor2EcfProtocoloBematech(Valor);
        return ChamarFuncao("Sangria", v.c_str());
    });
}

void TEcfProtocoloBematech::DoSuprimento(const std::string& FormaPgto, Currency Valor) {
    Laco("Fazer Suprimento", [&] {
        // The library wants the amount before the form, the reverse of this method's parameters.
        // The form is limited to 16 before it is converted.
        std::string v = Valor2EcfProtocoloBematech(Valor), f = WEcfProtocoloBematech(rtl::Utf8Left(FormaPgto, 16));
        return ChamarFuncao("Suprimento", v.c_str(), f.c_str());
    });
}

void TEcfProtocoloBematech::DoAbrirRelatorioGerencial(int Indice) {
    Laco("Abrir Relatório Gerencial", [&] {
        // At least two digits: index 3 goes as "03".
        std::string i = rtl::FormatFloat("00", Indice);
        return ChamarFuncao("AbreRelatorioGerencialMFD", i.c_str());
    });
}

void TEcfProtocoloBematech::DoFecharRelatorioGerencial() {
    Laco("Fechar o Relatório Gerencial", [&] { return ChamarFuncao("FechaRelatorioGerencial"); });
}

void TEcfProtocoloBematech::DoFecharRecebimentoNaoFiscal(const std::string& Mensagem) {
    Laco("Fecha Recebimento Não-Fiscal MFD", [&] {
        std::string m = WEcfProtocoloBematech(Mensagem);
        return ChamarFuncao("FechaRecebimentoNaoFiscalMFD", m.c_str());
    });
}

void TEcfProtocoloBematech::DoObterNumeroECF(std::string& Texto) {
    // The temporary string from NomeFuncao lives until the whole statement ends, so its pointer
    // stays valid through every repetition inside TextoConsulta. Trim then removes the blanks the
    // library left in the four places.
    Texto = rtl::Trim(TextoConsulta(NomeFuncao("NumeroCaixa").c_str(), 4, "Obter o número da ECF"));
}

void TEcfProtocoloBematech::DoObterNumeroLoja(std::string& Texto) {
    Texto = rtl::Trim(TextoConsulta(NomeFuncao("NumeroLoja").c_str(), 4, "Obter o número da Loja"));
}

void TEcfProtocoloBematech::DoObterNumeroUsuario(std::string& Texto) {
    Texto =
        rtl::Trim(TextoConsulta(NomeFuncao("NumeroSubstituicoesProprietario").c_str(), 4, "Obter o número do usuário"));
}

// Gathers one status word from several queries to the printer: the fiscal flags first, then the
// bits added below. Each step only sets bits, so none undoes what an earlier one found.
std::uint16_t TEcfProtocoloBematech::DoObterStatus() {
    std::uint16_t status = ObterFlagsFiscais();
    // A printer that does not answer as switched on only sets this bit; the queries below are
    // still made.
    if (!DoVerificarImpressoraLigada()) status |= 0x0002;
    int ack = 0, st1 = 0, st2 = 0;
    // Called once and checked by its code alone; VerificarRetorno would also run the driver's
    // status check, while here the status bytes are the answer wanted.
    VerificarCodigoRetorno(ChamarFuncao("VerificaEstadoImpressora", &ack, &st1, &st2));
    // The library's bits move to other places in the result: st1 = 0x82 adds 0x0080 and 0x0004,
    // that is 0x0084. Bit 0x0004 may already be set from the fiscal flags; either source is
    // enough.
    if (st1 & 0x80) status |= 0x0080;
    if (st1 & 0x40) status |= 0x0100;
    if (st1 & 0x10) status |= 0x1000;
    if (st1 & 0x02) status |= 0x0004;
    if (DoVerificarGavetaAberta()) status |= 0x0200;
    if (DoVerificarReducaoZPendente()) status |= 0x0800;
    return status;
}

std::uint16_t TEcfProtocoloBematech::DoObterFlagsFiscais() {
    int flags = 0;
    // One call without the retry loop: the driver's TratarRetorno sees the code, but its answer
    // does not repeat the call here.
    TratarRetorno("Obter Flags Fiscais", ChamarFuncao("FlagsFiscais", &flags));
    std::uint16_t out = 0;
    // Translates bit by bit, not by a shift: 0x04 and 0x08 change their order, and 0x10 and 0x40
    // are not carried over. Flags of 0x21 give 0x0004 and 0x0040, that is 0x0044.
    if (flags & 0x01) out |= 0x0004;
    if (flags & 0x02) out |= 0x0008;
    if (flags & 0x04) out |= 0x0020;
    if (flags & 0x08) out |= 0x0010;
    if (flags & 0x20) out |= 0x0040;
    if (flags & 0x80) out |= 0x0400;
    return out;
}

void TEcfProtocoloBematech::DoObterVersaoSB(std::string& Versao) {
    // The buffer starts as zero bytes, so the text ends where the library stopped writing, even if
    // it sets no ending zero.
    std::string s = rtl::Trim(TextoConsulta(NomeFuncao("VersaoFirmware").c_str(), 8, "Ler a versão SB", true));
    Versao.clear();
    // Only the digits are kept: "01.00.02" becomes "010002".
    for (char c : s)
        if (c >= '0' && c <= '9') Versao += c;
}

std::uint8_t TEcfProtocoloBematech::DoObterDocumentoAberto() {
    int valor = 0;
    TratarRetorno("Obter Flags Fiscais", ChamarFuncao("StatusEstendidoMFD", &valor));
    // The first bit found decides, so a value of 0x03 gives 2 and not 3.
    if (valor & 0x01) return 2;
    if (valor & 0x02) return 3;
    if (valor & 0x04) return 4;
    // The fiscal flags are asked only when none of the three bits is set. Their bit 0x0004 is the
    // one DoObterFlagsFiscais makes from the library's 0x01; it gives 1, and 0 means no open
    // document.
    return (ObterFlagsFiscais() & 0x0004) ? 1 : 0;
}

bool TEcfProtocoloBematech::DoVerificarDocumentoCancelavel() {
    // Declared outside the lambda so that the bytes of the last attempt are still there after the
    // loop.
    int ack = 0, st1 = 0, st2 = 0;
    Laco("Verificar se o documento é cancelável",
         [&] { return ChamarFuncao("VerificaEstadoImpressora", &ack, &st1, &st2); });
    // The bit tells the opposite of the result: when it is set, the document cannot be cancelled.
    return (st2 & 0x04) == 0;
}

void TEcfProtocoloBematech::DoAbrirGaveta() {
    Laco("Abrir Gaveta", [&] { return ChamarFuncao("AcionaGaveta"); });
}

bool TEcfProtocoloBematech::DoVerificarGavetaAberta() {
    int estado = 0;
    Laco("Verificar o estado da gaveta", [&] { return ChamarFuncao("VerificaEstadoGaveta", &estado); });
    // The library's 0 is the open drawer and any other value a closed one; DoObterStatus turns a
    // true result into bit 0x0200.
    return estado == 0;
}

bool TEcfProtocoloBematech::DoPossuiGuilhotina() {
    int tipo = 0;
    Laco("Verificar tipo de Impressora", [&] { return ChamarFuncao("VerificaTipoImpressora", &tipo); });
    // Only these four printer types count as having a cutter; an unlisted type gives false.
    return tipo == 2 || tipo == 4 || tipo == 6 || tipo == 8;
}

void TEcfProtocoloBematech::DoAcionarGuilhotina() {
    // The literal must stay an int, because ChamarFuncao takes the C signature from the argument
    // types.
    Laco("Acionar a Guilhotina", [&] { return ChamarFuncao("AcionaGuilhotinaMFD", 0); });
}

// Programs the forms one call at a time in list order. An error raised at one form ends the loop,
// with the forms before it already sent; an empty list calls nothing.
void TEcfProtocoloBematech::DoProgramarFormasPagamento(const std::vector<TFormaPgtoEcf>& Formas) {
    for (const auto& forma : Formas) {
        auto chamada = [&] {
            // The format both pads and cuts to 16: "Dinheiro" gets eight blanks after it, and a
            // longer description loses its end.
            std::string d = WEcfProtocoloBematech(rtl::Format("%-16.16s", forma.Descricao));
            return ChamarFuncao("ProgramaFormaPagamentoMFD", d.c_str(), forma.Vinculado ? "1" : "0");
        };
        // RepetirComando decides for each form: when set, the call runs in the retry loop;
        // otherwise it is made once and VerificarRetorno checks its code and the printer's status.
        if (RepetirComando)
            Laco("Programar Formas de Pgto", chamada);
        else
            VerificarRetorno(chamada());
    }
}

void TEcfProtocoloBematech::DoProgramarLinhasEntreCupons(int Linhas) {
    Laco("Programar linhas entre cupons", [&] { return ChamarFuncao("LinhasEntreCupons", Linhas); });
}

void TEcfProtocoloBematech::DoAberturaDoDia(Currency Valor, const std::string& FormaPgto) {
    Laco("Realizar a Abertura do Dia", [&] {
        // Amount first and then form, as in DoSuprimento, but here the form is not cut to 16.
        std::string v = Valor2EcfProtocoloBematech(Valor), f = WEcfProtocoloBematech(FormaPgto);
        return ChamarFuncao("AberturaDoDia", v.c_str(), f.c_str());
    });
}

// Does nothing and raises nothing, so the caller sees no error although no file is written; a
// driver that supports the download has to override it.
void TEcfProtocoloBematech::DoDownloadMF(const std::string&) {}

}  // namespace ecf
