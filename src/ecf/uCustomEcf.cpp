// TCustomECF: the public operations of every driver around its hooks, and the driver registry.
#include "uCustomEcf.h"

#include <QCursor>
#include <QGuiApplication>

#include "devices/SharedLibrary.h"
#include "ov_api/uLogger.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace ecf {

namespace {

// The cursor used unless SetCursorEcf installs another. It works on the application-wide override
// cursor, and both methods do nothing in a process without a GUI application, so drivers can also
// run in console programs.
class TCursorQt final : public ICursorEcf {
public:
    // (No application at all is told apart before the cast.)
    void Ampulheta() override {
        QCoreApplication* app = QCoreApplication::instance();
        // The cast gives null for a plain QCoreApplication, as a console program has; the
        // override-cursor functions belong to QGuiApplication and need one to exist.
        if (!app || !qobject_cast<QGuiApplication*>(app)) return;
        // Replacing the top entry instead of pushing another keeps the override stack from growing
        // when an hourglass is requested while one is already shown.
        if (QGuiApplication::overrideCursor())
            QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    // Empties the whole override stack, not just one entry. Overrides set elsewhere in the
    // application go too, and if two TAmpulheta scopes nest, the end of the inner one already
    // brings the normal cursor back for the rest of the outer one.
    void Padrao() override {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || !qobject_cast<QGuiApplication*>(app)) return;
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    }
};

// Returns a reference so that SetCursorEcf can replace the shared object in place. As a local
// static it is created at first use, whatever the initialisation order of the units.
std::shared_ptr<ICursorEcf>& CursorAtual() {
    static std::shared_ptr<ICursorEcf> cursor = std::make_shared<TCursorQt>();
    return cursor;
}

// The hourglass for one scope; the default cursor comes back when it ends,
// also when the scope is left by an exception.
class TAmpulheta {
public:
    // Keeps its own reference to the cursor object, so Ampulheta and Padrao reach the same object
    // even if SetCursorEcf installs another one while the operation runs.
    TAmpulheta() : cursor_(CursorAtual()) { cursor_->Ampulheta(); }
    // Destructors are noexcept by default, so a cursor object installed with SetCursorEcf must not
    // let an exception out of Padrao; it would terminate the program.
    ~TAmpulheta() { cursor_->Padrao(); }
    // A copy would call Padrao a second time when it is destroyed, possibly while the original
    // scope is still running.
    TAmpulheta(const TAmpulheta&) = delete;
    TAmpulheta& operator=(const TAmpulheta&) = delete;

private:
    std::shared_ptr<ICursorEcf> cursor_;
};

// Being noreturn, it lets the hooks at the end of the file that have a result type consist of this
// call alone, without a dummy return value.
[[noreturn]] void Abstrato() { throw rtl::Exception("Abstract Error"); }

// Splits a text into lines at CR LF, LF or CR.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> out;
    std::string atual;
    // True while the current line has characters but no terminator yet. It makes "a\r\nb" give two
    // lines and "a\r\n" just one, with no blank line added at the end, while "a\n\nb" keeps its
    // blank line in the middle. An empty text gives no lines.
    bool aberta = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        char c = texto[i];
        if (c == '\r' || c == '\n') {
            out.push_back(atual);
            atual.clear();
            aberta = false;
            // Skips the LF of a CR LF pair, which would otherwise count as a second terminator and
            // add a blank line.
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            atual += c;
            aberta = true;
        }
    }
    if (aberta) out.push_back(atual);
    return out;
}

}  // namespace

namespace {
// An empty string means that no folder was configured, which is what PastaImpressoraFiscal tests
// for.
std::string& PastaConfigurada() {
    static std::string pasta;
    return pasta;
}
}  // namespace

// The fallback is worked out at each call, so a folder set later takes effect for the next caller
// without any reset.
std::string PastaImpressoraFiscal() {
    return PastaConfigurada().empty() ? devices::PastaBibliotecas() : PastaConfigurada();
}

void SetPastaImpressoraFiscal(const std::string& pasta) {
    // Trailing slashes are cut so that callers can append "/name": "/opt/ecf//" becomes
    // "/opt/ecf". The size test keeps a lone "/" intact. An empty text passes through and brings
    // the default library folder back.
    std::string p = pasta;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    PastaConfigurada() = p;
}

// Hands back the cursor object in use until now, so a caller can install its own for a while and
// then restore the old one. A null argument installs a new TCursorQt, which keeps the current
// cursor from ever being null for TAmpulheta.
std::shared_ptr<ICursorEcf> SetCursorEcf(std::shared_ptr<ICursorEcf> cursor) {
    auto previous = CursorAtual();
    CursorAtual() = cursor ? std::move(cursor) : std::make_shared<TCursorQt>();
    return previous;
}

TCustomECF::TCustomECF(std::shared_ptr<core::IConfiguration> configuracao, std::shared_ptr<core::ILogger> logger)
    : Configuracao(std::move(configuracao)), Logger(std::move(logger)) {
    // Log and the public operations use Logger without a null test, so it has to be filled in
    // here. The member Configuracao is passed because the parameter was already moved from.
    if (!Logger) Logger = core::CreateLogger(Configuracao);
    // Habilitado is true outside a coupon: AbrirCupom clears it, FecharCupom puts the saved value
    // back and CancelarCupom sets it again.
    Habilitado = true;
    UltimoItem = 0;
}

TCustomECF::~TCustomECF() { Configuracao.reset(); }

// Reports a null function address by name, so that a binding step can stop with a clear message
// before anything is called through the pointer.
void TCustomECF::VerificarFuncao(const void* endereco, const std::string& nome) {
    if (!endereco) throw rtl::Exception(rtl::Format("Impossivel carregar função %s", nome));
}

// Every fixed log text of the operations below passes through here at debug level; texts with
// values call DebugFmt directly.
void TCustomECF::Log(std::string_view linha) { Logger->Debug(linha); }

// ---- public operations

int TCustomECF::ObterCodigoMarca() { return DoObterCodigoMarca(); }
void TCustomECF::ObterFabricante(std::string& Nome) { DoObterFabricante(Nome); }
void TCustomECF::ObterNomeDriver(std::string& Nome) { DoObterNomeDriver(Nome); }

// The pattern of most operations below: a log line, the driver's hook, a second log line. An
// exception from the hook skips the second line, so a start without its success line in the log
// marks the operation that failed.
void TCustomECF::AbrirPortaSerial(const std::string& Porta) {
    Log("[ECF] Abrindo porta serial " + Porta);
    DoAbrirPortaSerial(Porta);
    Log("[ECF] Porta serial aberta com sucesso");
}

void TCustomECF::FecharPortaSerial() {
    Log("[ECF] Fechando porta serial");
    DoFecharPortaSerial();
    Log("[ECF] Porta serial fechada com sucesso");
}

void TCustomECF::AbrirCupom(const std::shared_ptr<IConsumidor>& Consumidor, std::string& COO) {
    TAmpulheta ampulheta;
    // Set before the hook runs, so the driver can already consult it while opening the coupon. A
    // null consumer or a name made only of blanks counts as not identified.
    ConsumidorIdentificado = Consumidor && !rtl::Trim(Consumidor->GetNome()).empty();
    DoAbrirCupom(Consumidor, COO);
    // The state changes only after the hook returned, so a failed opening leaves Habilitado and
    // the item count as they were. The old value is kept for FecharCupom to restore.
    HabilitadoAnterior = Habilitado;
    Habilitado = false;
    // Item numbers start again with each coupon; the first successful sale makes this 1.
    UltimoItem = 0;
}

void TCustomECF::VenderItem(const std::string& Codigo, const std::string& Descricao, std::uint8_t TipoAliquota,
                            int PosicaoAliquota, double Quantidade, const std::string& Unidade, Currency ValorUnitario,
                            std::uint8_t TipoDesconto, Currency Desconto, bool) {
    TAmpulheta ampulheta;
    Log("[ECF] Vendendo item");
    DoVenderItem(Codigo, Descricao, TipoAliquota, PosicaoAliquota, Quantidade, Unidade, ValorUnitario, TipoDesconto,
                 Desconto, false);
    // Counted only once the hook has returned, so a refused item takes no number. After three
    // successful sales the value is 3, the number CancelarUltimoItem sends.
    ++UltimoItem;
    Log("[ECF] Item vendido com sucesso");
}

void TCustomECF::VenderItemAliquota(const std::string& Codigo, const std::string& Descricao, std::uint8_t TipoAliquota,
                                    const std::string& Aliquota, double Quantidade, const std::string& Unidade,
                                    Currency ValorUnitario, std::uint8_t TipoDesconto, Currency Desconto, bool) {
    TAmpulheta ampulheta;
    Log("[ECF] Vendendo item");
    DoVenderItemAliquota(Codigo, Descricao, TipoAliquota, Aliquota, Quantidade, Unidade, ValorUnitario, TipoDesconto,
                         Desconto, false);
    // Both kinds of sale share one count, so items sold by rate text and by rate position are
    // numbered in a single sequence within the coupon.
    ++UltimoItem;
    Log("[ECF] Item vendido com sucesso");
}

void TCustomECF::CancelarItem(int Item) {
    TAmpulheta ampulheta;
    Logger->DebugFmt("[ECF] Cancelando item %.3d", {Item});
    // UltimoItem is left alone here: after cancelling item 2 of 3 it is still 3, and the next sale
    // becomes item 4. Numbers of cancelled items are not given out again.
    DoCancelarItem(Item);
    Log("[ECF] Item cancelando com sucesso");
}

void TCustomECF::CancelarUltimoItem() {
    TAmpulheta ampulheta;
    Logger->DebugFmt("[ECF] Cancelando o ultimo item: %.3d", {UltimoItem});
    // The number is this object's own count and is not asked from the printer, so it fits only if
    // the coupon was opened and its items sold through this same object.
    DoCancelarItem(UltimoItem);
    Log("[ECF] Item cancelando com sucesso");
}

void TCustomECF::CancelarCupom() {
    TAmpulheta ampulheta;
    Log("[ECF] Cancelando cupom...");
    DoCancelarCupom();
    // Set to true outright instead of taking HabilitadoAnterior, so the result does not depend on
    // an earlier AbrirCupom. If the hook throws, the coupon still counts as open.
    Habilitado = true;
    UltimoItem = 0;
    Log("[ECF] Cupom cancelado com sucesso");
}

// The seven texts go to the driver in the order received, without any check or log entry; their
// meaning is left to the hook.
void TCustomECF::EstornarNaoFiscalVinculadoPosterior(const std::string& T1, const std::string& T2,
                                                     const std::string& T3, const std::string& T4,
                                                     const std::string& T5, const std::string& T6,
                                                     const std::string& T7) {
    TAmpulheta ampulheta;
    DoEstornarNaoFiscalVinculadoPosterior(T1, T2, T3, T4, T5, T6, T7);
}

// Item is passed on as given and is not compared with UltimoItem, so an item number out of range
// has to be refused by the driver or the printer.
void TCustomECF::AplicarDescontoAcrescimoItem(int Item, std::uint8_t Tipo, Currency Valor) {
    TAmpulheta ampulheta;
    Log("[ECF] Aplicando desconto/acrescimo unitário");
    DoDescontoAcrescimoItem(Item, Tipo, Valor);
    Log("[ECF] Desconto/acrescimo unitário aplicado com sucesso");
}

void TCustomECF::EfetuarPagamento(const std::string& FormaPgto, const std::string& DescricaoAdicional, Currency Valor) {
    TAmpulheta ampulheta;
    // The log line shows the value before the additional text, while the hook takes the value
    // last; keep both argument lists in their own order when changing either.
    Logger->DebugFmt("[ECF] Efetuando pagamento. FP = \"%s\"; VR = %.2n; DA = \"%s\"",
                     {FormaPgto, Valor, DescricaoAdicional});
    DoEfetuarPagamento(FormaPgto, DescricaoAdicional, Valor);
    Log("[ECF] Pagamento efetuado com sucesso");
}

// This class does not enforce the order of the coupon steps. A call without an open coupon or
// before any sale goes straight to the hook, and it is up to the driver to report the error.
void TCustomECF::TotalizarCupom(std::uint8_t Tipo, Currency Valor) {
    TAmpulheta ampulheta;
    Log("[ECF] Totalizando cupom");
    DoTotalizarCupom(Tipo, Valor);
    Log("[ECF] Cupom totalizado com sucesso");
}

void TCustomECF::FecharCupom(const std::string& Mensagem) {
    TAmpulheta ampulheta;
    Logger->DebugFmt("[ECF] Fechando cupom fiscal. MP = \"%s\"", {Mensagem});
    DoFecharCupom(Mensagem);
    // Reached only if the hook succeeded; after an exception the object still treats the coupon as
    // open, so closing can be tried again. The value put back is the one AbrirCupom saved.
    Habilitado = HabilitadoAnterior;
    UltimoItem = 0;
    // The identification belongs to one coupon; clearing it here keeps the next document from
    // inheriting it.
    ConsumidorIdentificado = false;
    Log("[ECF] Cupom fiscal fechado com sucesso");
}

// Runs without hourglass or log lines, so any trace of this operation has to come from the
// driver's hook.
void TCustomECF::EstornarFormaPagamento(const std::string& FormaOrigem, const std::string& FormaDestino,
                                        Currency Valor) {
    DoEstornarFormaPagamento(FormaOrigem, FormaDestino, Valor);
}

void TCustomECF::LeituraX(bool ViaSerial) {
    TAmpulheta ampulheta;
    Logger->DebugFmt("[ECF] Efetuando Leitura X. ViaSerial = %s", {std::string(ViaSerial ? "True" : "False")});
    DoLeituraX(ViaSerial);
    Log("[ECF] Leitura X efetuada com sucesso");
}

void TCustomECF::ReducaoZ() {
    TAmpulheta ampulheta;
    Log("[ECF] Efetuando RZ");
    DoReducaoZ();
    Log("[ECF] RZ efetuada com sucesso");
}

// DataHora reaches the driver unchecked and does not appear in the log, which shows only that an
// adjustment was asked for.
void TCustomECF::ReducaoZAjusteRelogio(TDateTime DataHora) {
    TAmpulheta ampulheta;
    Log("[ECF] Efetuando RZ com ajuste do relógio");
    DoReducaoZAjusteRelogio(DataHora);
    Log("[ECF] RZ com ajuste do relógio efetuada com sucesso");
}

// The order of the two dates is not checked. ViaSerial and Completa go to the driver unchanged,
// and the same log texts serve both a printed and a loaded reading.
void TCustomECF::LeituraMFData(TDateTime DataInicial, TDateTime DataFinal, bool Completa, bool ViaSerial) {
    TAmpulheta ampulheta;
    Log("[ECF] Carregando/Imprimindo Leitura da MF por data");
    DoLeituraMFData(DataInicial, DataFinal, Completa, ViaSerial);
    Log("[ECF] Leitura da MF por data carregada/impressa com sucesso");
}

// The reduction numbers travel as text exactly as the caller wrote them; any padding to a fixed
// width is the driver's task.
void TCustomECF::LeituraMFReducao(const std::string& ReducaoInicial, const std::string& ReducaoFinal, bool Completa,
                                  bool ViaSerial) {
    TAmpulheta ampulheta;
    Log("[ECF] Efetuando Leitura MF Redução");
    DoLeituraMFReducao(ReducaoInicial, ReducaoFinal, Completa, ViaSerial);
    Log("[ECF] Leitura MF Redução PAF-ECF efetuada com sucesso");
}

void TCustomECF::Sangria(Currency Valor, const std::string& Observacao) {
    TAmpulheta ampulheta;
    Logger->DebugFmt("[ECF] Efetuando sangria. Valor = %.2n; Obs = \"%s\"", {Valor, Observacao});
    DoSangria(Valor, Observacao);
    Log("[ECF] Sangria efetuada com sucesso");
}

void TCustomECF::Suprimento(const std::string& FormaPgto, Currency Valor) {
    TAmpulheta ampulheta;
    Logger->DebugFmt("[ECF] Efetuando suprimento. FP = \"%s\"; Valor = %.2n", {FormaPgto, Valor});
    DoSuprimento(FormaPgto, Valor);
    Log("[ECF] Suprimento efetuado com sucesso");
}

void TCustomECF::AbrirRelatorioGerencial(int Indice) {
    // Checked before the hourglass, the log and the driver, so an invalid index has no effect at
    // all. Zero is accepted; only negative values are refused.
    if (Indice < 0) throw core::EArgumentoInvalido(rtl::Format("Índice do Rel. Gerencial inválido (%d)", Indice));
    TAmpulheta ampulheta;
    Logger->DebugFmt("[ECF] Abrindo relatório gerencial. IND = %.2d", {Indice});
    DoAbrirRelatorioGerencial(Indice);
    Log("[ECF] Relatório gerencial aberto com sucesso");
}

// Sends the text to the driver in blocks of at most five lines: 12 lines make three calls of 5, 5
// and 2 lines. An empty text makes no call. If a call throws, the earlier blocks have already been
// handed over, so repeating the whole operation sends them again.
void TCustomECF::ImprimirRelatorioGerencial(const std::string& Texto) {
    TAmpulheta ampulheta;
    Log("[ECF] Imprimindo relatório gerencial\r\n" + Texto);
    std::string bloco;
    int noBloco = 0;
    for (const auto& linha : Linhas(Texto)) {
        // Whatever terminator the caller used, the driver gets CR LF after each line, the last one
        // included even if the text ended without a line break.
        bloco += linha + "\r\n";
        if (++noBloco == 5) {
            DoImprimirRelatorioGerencial(bloco);
            bloco.clear();
            noBloco = 0;
        }
    }
    // Sends the remainder. With exactly five or ten lines the counter is back at 0 and no empty
    // block goes out.
    if (noBloco > 0) DoImprimirRelatorioGerencial(bloco);
    Log("[ECF] Relatório gerencial impresso com sucesso");
}

void TCustomECF::FecharRelatorioGerencial() {
    TAmpulheta ampulheta;
    Log("[ECF] Fechando relatório gerencial");
    DoFecharRelatorioGerencial();
    Log("[ECF] Relatório gerencial fechado com sucesso");
}

// Valor is a double here, unlike the Currency amounts of the other payment operations, so the
// driver has to do any rounding to cents itself.
void TCustomECF::AbrirComprovanteVinculado(const std::string& FormaPgto, int Parcelas, double Valor,
                                           const std::string& COO) {
    Logger->DebugFmt("[ECF] Abrindo comprovante NF vinculado. FP = \"%s\"; NP = %d; VR = %.2n; COO = %s",
                     {FormaPgto, Parcelas, Valor, COO});
    DoAbrirComprovanteVinculado(FormaPgto, Parcelas, Valor, COO);
    Log("[ECF] Comprovante aberto com sucesso");
}

void TCustomECF::ImprimirComprovanteVinculado(const std::string& Texto) {
    Log("[ECF] Imprimindo comprovante não fiscal vinculado\r\n" + Texto);
    // Unlike ImprimirRelatorioGerencial, the text goes out in one call with its line breaks
    // untouched; a driver whose printer limits the length has to split it in its hook.
    DoImprimirComprovanteVinculado(Texto);
    Log("[ECF] Comprovante impresso com sucesso");
}

void TCustomECF::FecharComprovanteVinculado() {
    Log("[ECF] Fechando comprovante NF vinculado");
    DoFecharComprovanteVinculado();
    Log("[ECF] Comprovante fechado com sucesso");
}

// Writes only the opening log line, so the absence of a success line does not point to a failure
// here.
void TCustomECF::SegundaViaComprovanteVinculado() {
    Log("[ECF] Imprimindo segunda via do comprovante não fiscal vinculado...");
    DoSegundaViaComprovanteVinculado();
}

// The amount is a plain 64-bit integer, not a Currency, and is forwarded as it stands; its scale
// is a matter between caller and driver.
void TCustomECF::OperacaoReservada(const std::string& Texto1, const std::string& Texto2, std::int64_t Valor) {
    DoOperacaoReservada(Texto1, Texto2, Valor);
}

void TCustomECF::AbrirRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                           const std::string& Endereco) {
    DoAbrirRecebimentoNaoFiscal(CPF, Nome, Endereco);
}

// Neither the index nor the amount is checked here; unlike AbrirRelatorioGerencial, a negative
// index reaches the driver.
void TCustomECF::EfetuarRecebimentoNaoFiscal(int Indice, Currency Valor) {
    DoEfetuarRecebimentoNaoFiscal(Indice, Valor);
}

void TCustomECF::IniciarFechamentoRecebimento(std::uint8_t Tipo, Currency Valor) {
    TAmpulheta ampulheta;
    Log("[ECF] Inicializando o fechamento do recebimento");
    DoIniciarFechamentoRecebimento(Tipo, Valor);
    Log("[ECF] Fechamento do recebimento concluido com sucesso");
}

void TCustomECF::EfetuarPagamentoRecebimento(const std::string& FormaPgto, Currency Valor, const std::string& Parcelas,
                                             const std::string& Descricao) {
    DoEfetuarPagamentoRecebimento(FormaPgto, Valor, Parcelas, Descricao);
}

void TCustomECF::FecharRecebimentoNaoFiscal(const std::string& Mensagem) { DoFecharRecebimentoNaoFiscal(Mensagem); }

// FecharDocumentoAberto calls this with three empty texts, so a driver's hook must cope with
// missing customer data.
void TCustomECF::CancelarRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                              const std::string& Endereco) {
    DoCancelarRecebimentoNaoFiscal(CPF, Nome, Endereco);
}

TDateTime TCustomECF::ObterDataGravacaoSBUsuario() {
    Log("[ECF] Obtendo a data da mudança do software básico pelo usuário");
    // The result is held in a local so that the success line is written after the driver answered
    // and before the value goes back to the caller.
    TDateTime r = DoObterDataGravacaoSBUsuario();
    Log("[ECF] Data da mudança do software básico pelo usuário obtida com sucesso.");
    return r;
}

TDateTime TCustomECF::ObterDataSoftwareBasico() {
    Log("[ECF] Obtendo a data do software básico");
    TDateTime r = DoObterDataSoftwareBasico();
    Log("[ECF] Data do software básico obtida com sucesso.");
    return r;
}

void TCustomECF::ObterMFAdicional(std::string& Texto) {
    Log("[ECF] Obtendo a MF Adicional");
    DoObterMFAdicional(Texto);
    // Removes blanks around the driver's answer, so a hook may return padded text. ObterMarca,
    // ObterModelo and ObterTipo do the same; the readers made by the macro below hand the text
    // over untrimmed.
    Texto = rtl::Trim(Texto);
    Log("[ECF] MF Adicional obtido com sucesso.");
}

void TCustomECF::ObterMarca(std::string& Texto) {
    Log("Obtendo a marca do Ecf");
    DoObterMarca(Texto);
    Texto = rtl::Trim(Texto);
    Log("Marca do Ecf obtido com sucesso.");
}

void TCustomECF::ObterModelo(std::string& Texto) {
    Log("Obtendo a modelo do Ecf");
    DoObterModelo(Texto);
    Texto = rtl::Trim(Texto);
    Log("Modelo do Ecf obtido com sucesso.");
}

void TCustomECF::ObterTipo(std::string& Texto) {
    Log("[ECF] Obtendo o tipo do Ecf");
    DoObterTipo(Texto);
    Texto = rtl::Trim(Texto);
    Log("[ECF] Tipo do Ecf obtido com sucesso.");
}

// Defines one public text reader around its hook. Depois is a format that must hold exactly one
// %s, since the text read is its only argument. The text is logged and returned just as the hook
// left it, padding included.
#define ECF_OBTER_TEXTO(Publica, Hook, Antes, Depois) \
    void TCustomECF::Publica(std::string& Texto) {    \
        Log(Antes);                                   \
        Hook(Texto);                                  \
        Logger->DebugFmt(Depois, {Texto});            \
    }

// A further reader needs its method name, its hook and the two log texts here, besides the
// declarations in the class and the hook's default at the end of the file.
ECF_OBTER_TEXTO(ObterCOO, DoObterCOO, "[ECF] Obtendo o número do COO", "[ECF] Número do COO obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterNumeroSerie, DoObterNumeroSerie, "[ECF] Obtendo número de série ECF",
                "[ECF] Número de série ECF obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterNumeroSerieMFD, DoObterNumeroSerieMFD, "[ECF] Obtendo número de série MFD",
                "[ECF] Número de série MFD obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterNumeroECF, DoObterNumeroECF, "[ECF] Obtendo número da ECF",
                "[ECF] Número da ECF obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterNumeroLoja, DoObterNumeroLoja, "[ECF] Obtendo número da loja",
                "[ECF] Número da loja obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterVersaoFirmware, DoObterVersaoFirmware, "[ECF] Obtendo número da versão do Firmware",
                "[ECF] Número da versão do Firmware obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterNumeroUsuario, DoObterNumeroUsuario, "[ECF] Obtendo número do usuário",
                "[ECF] Número da usuário obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterCCF, DoObterCCF, "[ECF] Obtendo o número do CCF", "[ECF] Número do CCF obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterCDC, DoObterCDC, "[ECF] Obtendo o número do CDC", "[ECF] Número do CDC obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterGRG, DoObterGRG, "[ECF] Obtendo o número do CRG", "[ECF] Número do CRG obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterGNF, DoObterGNF, "[ECF] Obtendo o número do CNF", "[ECF] Número do CNF obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterCRZ, DoObterCRZ, "[ECF] Obtendo o número do CRZ", "[ECF] Número do CRZ obtido com sucesso: \"%s\"")
ECF_OBTER_TEXTO(ObterCRO, DoObterCRO, "[ECF] Obtendo o número do CRO", "[ECF] Número do CRO obtido com sucesso: \"%s\"")
#undef ECF_OBTER_TEXTO

void TCustomECF::ObterCodigoNacional(std::string& Codigo) { DoObterCodigoNacional(Codigo); }

// The total is logged with its value, so the log keeps a record of what the printer reported at
// that moment.
Currency TCustomECF::ObterGT() {
    Log("[ECF] Obtendo GT");
    Currency r = DoObterGT();
    Logger->DebugFmt("[ECF] GT obtido com sucesso: \"%.2n\"", {r});
    return r;
}

// Asks the driver on each call and keeps no answer, so the result follows the printer when a
// reduction is made in between.
bool TCustomECF::VerificarReducaoZPendente() {
    Log("[ECF] Verificando RZ pendente");
    bool r = DoVerificarReducaoZPendente();
    Logger->DebugFmt("[ECF] Verificação RZ pendente efetuada com sucesso. Pendente = %s",
                     {std::string(r ? "True" : "False")});
    return r;
}

TDateTime TCustomECF::ObterDataHora() {
    Log("[ECF] Obtendo Data/Hora do ECF");
    TDateTime r = DoObterDataHora();
    // In this format "nn" stands for minutes, because "mm" is the month.
    Logger->DebugFmt("[ECF] Data/Hora do ECF obtido com sucesso: \"%s\"",
                     {rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", r)});
    return r;
}

TDateTime TCustomECF::ObterDataMovimento() {
    Log("[ECF] Obtendo Data/Hora do ECF");
    TDateTime r = DoObterDataMovimento();
    // The log texts are the same as those of ObterDataHora; only the missing time of day tells the
    // two entries apart.
    Logger->DebugFmt("[ECF] Data/Hora do ECF obtido com sucesso: \"%s\"", {rtl::FormatDateTime("dd/mm/yyyy", r)});
    return r;
}

bool TCustomECF::VerificarImpressoraLigada() {
    Log("[ECF] Verificando se ECF está ligada");
    bool r = DoVerificarImpressoraLigada();
    Logger->DebugFmt("[ECF] Verificação se ECF está ligada realizada com sucesso. Ligada = %s",
                     {std::string(r ? "True" : "False")});
    return r;
}

std::uint16_t TCustomECF::ObterStatus() {
    Log("[ECF] Obtendo status ECF");
    // The value is returned as the driver gave it and is not written to the log; ObterFlagsFiscais
    // works the same way.
    std::uint16_t r = DoObterStatus();
    Log("[ECF] Status ECF obtido com sucesso");
    return r;
}

std::uint16_t TCustomECF::ObterFlagsFiscais() {
    Log("[ECF] Obtendo flags fiscais");
    std::uint16_t r = DoObterFlagsFiscais();
    Log("[ECF] Flags fiscais obtidos com sucesso");
    return r;
}

// This reader and the ones after it pass straight to the driver without log lines. For the object
// parameters, the hook receives the caller's shared_ptr by reference and can therefore replace it.
void TCustomECF::ObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>& Dados) { DoObterDadosUltimaRZ(Dados); }
TDateTime TCustomECF::ObterDataHoraUltimaRZ() { return DoObterDataHoraUltimaRZ(); }
Currency TCustomECF::ObterVendaBruta() { return DoObterVendaBruta(); }
Currency TCustomECF::ObterTotalSangrias() { return DoObterTotalSangrias(); }
Currency TCustomECF::ObterTotalSuprimentos() { return DoObterTotalSuprimentos(); }
Currency TCustomECF::ObterSubtotal() { return DoObterSubtotal(); }
void TCustomECF::DownloadSB(const std::string& Arquivo) { DoDownloadSB(Arquivo); }
void TCustomECF::ObterVersaoSB(std::string& Versao) { DoObterVersaoSB(Versao); }
void TCustomECF::ObterMeiosPagamento(std::shared_ptr<IMeiosPgto>& Meios) { DoObterMeiosPagamento(Meios); }
void TCustomECF::ObterCOOInicialFinal(std::string& COOInicial, std::string& COOFinal) {
    DoObterCOOInicialFinal(COOInicial, COOFinal);
}
void TCustomECF::ObterAliquotas(TDoubleArray& Aliquotas) { DoObterAliquotas(Aliquotas); }
// The value is a document type that FecharDocumentoAberto acts on, with 0 for no open document.
std::uint8_t TCustomECF::ObterDocumentoAberto() { return DoObterDocumentoAberto(); }
bool TCustomECF::VerificarDocumentoCancelavel() { return DoVerificarDocumentoCancelavel(); }

void TCustomECF::AbrirGaveta() {
    Log("[ECF] Abrindo gaveta");
    DoAbrirGaveta();
    Log("[ECF] Gaveta aberta com sucesso");
}

bool TCustomECF::VerificarGavetaAberta() { return DoVerificarGavetaAberta(); }
bool TCustomECF::PossuiGuilhotina() { return DoPossuiGuilhotina(); }

void TCustomECF::AcionarGuilhotina() {
    // A printer without a cutter is not an error: the call simply ends. The driver must still
    // override DoPossuiGuilhotina, since the default raises an exception, but one that answers
    // false can leave DoAcionarGuilhotina at its default.
    if (!DoPossuiGuilhotina()) return;
    Log("[ECF] Acionando guilhotina...");
    DoAcionarGuilhotina();
    Log("[ECF] Guilhotina acionada com sucesso");
}

void TCustomECF::ProgramarFormasPagamento(const std::vector<TFormaPgtoEcf>& Formas) {
    TAmpulheta ampulheta;
    Log("[ECF] Programando formas de pgto");
    DoProgramarFormasPagamento(Formas);
    Log("[ECF] Formas de pgto programadas com sucesso");
}

// The parameter hides the helper function Linhas of this file; inside this method the name means
// the number of lines.
void TCustomECF::ProgramarLinhasEntreCupons(int Linhas) { DoProgramarLinhasEntreCupons(Linhas); }

void TCustomECF::AberturaDoDia(Currency Valor, const std::string& FormaPgto) {
    TAmpulheta ampulheta;
    DoAberturaDoDia(Valor, FormaPgto);
}

// Must be paired with SairModoTEF. Nothing here undoes the mode if the work in between throws, so
// the caller has to leave it on the error path as well.
void TCustomECF::EntrarModoTEF() {
    Log("[ECF] Entrando no modo TEF...");
    DoEntrarModoTEF();
    Log("[ECF] Entrada no modo TEF efetuada com sucesso");
}

void TCustomECF::SairModoTEF() {
    Log("[ECF] Saindo do modo TEF...");
    DoSairModoTEF();
    Log("[ECF] Saída do modo TEF efetuada com sucesso");
}

void TCustomECF::GerarEspelhoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                     const std::string& Usuario) {
    TAmpulheta ampulheta;
    // Arquivo is logged before the hook, which may change it, so the log holds the name asked for.
    // The two dates stand under the labels COO_INI and COO_FIN, as in the variant by COO.
    Logger->DebugFmt("[ECF] Gerando espelho MFD por Data. ARQ=%s; COO_INI=%s; COO_FIN=%s; USU=%s",
                     {Arquivo, rtl::DateToStr(DataInicial), rtl::DateToStr(DataFinal), Usuario});
    DoGerarEspelhoMFDData(Arquivo, DataInicial, DataFinal, Usuario);
    Log("[ECF] Espelho MFD gerado com sucesso");
}

// Arquivo is passed by reference, so after the call the caller should use the name it holds then,
// not the one it passed in.
void TCustomECF::GerarEspelhoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                    const std::string& Usuario) {
    TAmpulheta ampulheta;
    Logger->DebugFmt("[ECF] Gerando espelho MFD por COO. ARQ=%s; COO_INI=%s; COO_FIN=%s; USU=%s",
                     {Arquivo, COOInicial, COOFinal, Usuario});
    DoGerarEspelhoMFDCOO(Arquivo, COOInicial, COOFinal, Usuario);
    Log("[ECF] Espelho MFD gerado com sucesso");
}

void TCustomECF::GerarArquivoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                     const std::string& Usuario, std::uint8_t OpcaoGeracao, std::uint8_t OpcaoArquivo) {
    TAmpulheta ampulheta;
    Log("[ECF] Gerando arquivo MFD por data");
    // The two options are handed to the driver as raw numbers, unchecked and unlogged; the variant
    // by COO takes only OpcaoGeracao.
    DoGerarArquivoMFDData(Arquivo, DataInicial, DataFinal, Usuario, OpcaoGeracao, OpcaoArquivo);
    Log("[ECF] Arquivo MFD gerado com sucesso");
}

void TCustomECF::GerarArquivoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                    const std::string& Usuario, std::uint8_t OpcaoGeracao) {
    TAmpulheta ampulheta;
    Log("[ECF] Gerando arquivo MFD por COO");
    DoGerarArquivoMFDCOO(Arquivo, COOInicial, COOFinal, Usuario, OpcaoGeracao);
    Log("[ECF] Arquivo MFD gerado com sucesso");
}

void TCustomECF::DownloadMF(const std::string& Arquivo) { DoDownloadMF(Arquivo); }
void TCustomECF::ObterNomeArquivo(std::uint8_t Tipo, std::string& Nome) { DoObterNomeArquivo(Tipo, Nome); }

// Asks the driver which document is open and ends it by the matching operation, so that a new one
// can start. A driver must provide DoObterDocumentoAberto for this to work, because the default
// raises an exception.
void TCustomECF::FecharDocumentoAberto() {
    std::uint8_t tipo = DoObterDocumentoAberto();
    // With nothing open the method leaves no trace in the log.
    if (tipo == 0) return;
    Log("[ECF] Fechando documento anterior...");
    switch (tipo) {
        case 1:
            // Goes through the public operation, not the hook, so that Habilitado, the item count
            // and the consumer flag are reset together with the printer's state.
            FecharCupom("");
            break;
        case 2:
            // An open receipt is cancelled, whereas the other three document types are closed.
            CancelarRecebimentoNaoFiscal("", "", "");
            break;
        case 3:
            FecharComprovanteVinculado();
            break;
        case 4:
            FecharRelatorioGerencial();
            break;
        default:
            // Types other than 1 to 4 trigger no operation; a driver that reports a new kind of
            // document needs its own case here.
            break;
    }
    Log("[ECF] Documento anterior fechado com sucesso");
}

void TCustomECF::ConfigurarPorta(const std::string& Porta, const std::string& Velocidade) {
    DoConfigurarPorta(Porta, Velocidade);
}

// ---- hooks: abstract unless a driver provides them

void TCustomECF::DoAbrirPortaSerial(const std::string&) { Abstrato(); }
// The defaults raise an error at run time instead of being pure virtual, so a driver class can be
// instantiated while it overrides only what its printer supports. The public operation has usually
// written its first log line by then, and TAmpulheta restores the cursor as the exception passes.
void TCustomECF::DoFecharPortaSerial() { Abstrato(); }
void TCustomECF::DoAbrirCupom(const std::shared_ptr<IConsumidor>&, std::string&) { Abstrato(); }
void TCustomECF::DoVenderItem(const std::string&, const std::string&, std::uint8_t, int, double, const std::string&,
                              Currency, std::uint8_t, Currency, bool) {
    Abstrato();
}
void TCustomECF::DoVenderItemAliquota(const std::string&, const std::string&, std::uint8_t, const std::string&, double,
                                      const std::string&, Currency, std::uint8_t, Currency, bool) {
    Abstrato();
}
// Serves both CancelarItem and CancelarUltimoItem; in the count kept by this class the first item
// sold is number 1.
void TCustomECF::DoCancelarItem(int) { Abstrato(); }
void TCustomECF::DoCancelarCupom() { Abstrato(); }
void TCustomECF::DoEstornarNaoFiscalVinculadoPosterior(const std::string&, const std::string&, const std::string&,
                                                       const std::string&, const std::string&, const std::string&,
                                                       const std::string&) {
    Abstrato();
}
void TCustomECF::DoDescontoAcrescimoItem(int, std::uint8_t, Currency) { Abstrato(); }
void TCustomECF::DoEfetuarPagamento(const std::string&, const std::string&, Currency) { Abstrato(); }
void TCustomECF::DoTotalizarCupom(std::uint8_t, Currency) { Abstrato(); }
void TCustomECF::DoFecharCupom(const std::string&) { Abstrato(); }
void TCustomECF::DoEstornarFormaPagamento(const std::string&, const std::string&, Currency) { Abstrato(); }
void TCustomECF::DoLeituraX(bool) { Abstrato(); }
void TCustomECF::DoReducaoZ() { Abstrato(); }
void TCustomECF::DoReducaoZAjusteRelogio(TDateTime) { Abstrato(); }
void TCustomECF::DoLeituraMFData(TDateTime, TDateTime, bool, bool) { Abstrato(); }
void TCustomECF::DoLeituraMFReducao(const std::string&, const std::string&, bool, bool) { Abstrato(); }
void TCustomECF::DoSangria(Currency, const std::string&) { Abstrato(); }
void TCustomECF::DoSuprimento(const std::string&, Currency) { Abstrato(); }
void TCustomECF::DoAbrirRelatorioGerencial(int) { Abstrato(); }
// An override is called once per block of up to five lines, each ending in CR LF, so it must not
// open or close the report itself.
void TCustomECF::DoImprimirRelatorioGerencial(const std::string&) { Abstrato(); }
void TCustomECF::DoFecharRelatorioGerencial() { Abstrato(); }
void TCustomECF::DoAbrirComprovanteVinculado(const std::string&, int, double, const std::string&) { Abstrato(); }
// An override gets the complete text in a single call, with the caller's own line breaks.
void TCustomECF::DoImprimirComprovanteVinculado(const std::string&) { Abstrato(); }
void TCustomECF::DoFecharComprovanteVinculado() { Abstrato(); }
void TCustomECF::DoSegundaViaComprovanteVinculado() { Abstrato(); }
void TCustomECF::DoOperacaoReservada(const std::string&, const std::string&, std::int64_t) { Abstrato(); }
void TCustomECF::DoAbrirRecebimentoNaoFiscal(const std::string&, const std::string&, const std::string&) { Abstrato(); }
void TCustomECF::DoEfetuarRecebimentoNaoFiscal(int, Currency) { Abstrato(); }
void TCustomECF::DoIniciarFechamentoRecebimento(std::uint8_t, Currency) { Abstrato(); }
void TCustomECF::DoEfetuarPagamentoRecebimento(const std::string&, Currency, const std::string&, const std::string&) {
    Abstrato();
}
void TCustomECF::DoFecharRecebimentoNaoFiscal(const std::string&) { Abstrato(); }
void TCustomECF::DoCancelarRecebimentoNaoFiscal(const std::string&, const std::string&, const std::string&) {
    Abstrato();
}
TDateTime TCustomECF::DoObterDataGravacaoSBUsuario() { Abstrato(); }
TDateTime TCustomECF::DoObterDataSoftwareBasico() { Abstrato(); }
void TCustomECF::DoObterMFAdicional(std::string&) { Abstrato(); }
void TCustomECF::DoObterMarca(std::string&) { Abstrato(); }
void TCustomECF::DoObterModelo(std::string&) { Abstrato(); }
void TCustomECF::DoObterTipo(std::string&) { Abstrato(); }
void TCustomECF::DoObterCOO(std::string&) { Abstrato(); }
void TCustomECF::DoObterNumeroSerie(std::string&) { Abstrato(); }
void TCustomECF::DoObterNumeroSerieMFD(std::string&) { Abstrato(); }
void TCustomECF::DoObterNumeroECF(std::string&) { Abstrato(); }
void TCustomECF::DoObterNumeroLoja(std::string&) { Abstrato(); }
void TCustomECF::DoObterVersaoFirmware(std::string&) { Abstrato(); }
void TCustomECF::DoObterNumeroUsuario(std::string&) { Abstrato(); }
void TCustomECF::DoObterCodigoNacional(std::string&) { Abstrato(); }
void TCustomECF::DoObterCCF(std::string&) { Abstrato(); }
void TCustomECF::DoObterCDC(std::string&) { Abstrato(); }
void TCustomECF::DoObterGRG(std::string&) { Abstrato(); }
void TCustomECF::DoObterGNF(std::string&) { Abstrato(); }
void TCustomECF::DoObterCRZ(std::string&) { Abstrato(); }
void TCustomECF::DoObterCRO(std::string&) { Abstrato(); }
Currency TCustomECF::DoObterGT() { Abstrato(); }
bool TCustomECF::DoVerificarReducaoZPendente() { Abstrato(); }
TDateTime TCustomECF::DoObterDataHora() { Abstrato(); }
TDateTime TCustomECF::DoObterDataMovimento() { Abstrato(); }
bool TCustomECF::DoVerificarImpressoraLigada() { Abstrato(); }
std::uint16_t TCustomECF::DoObterStatus() { Abstrato(); }
std::uint16_t TCustomECF::DoObterFlagsFiscais() { Abstrato(); }
void TCustomECF::DoObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>&) { Abstrato(); }
TDateTime TCustomECF::DoObterDataHoraUltimaRZ() { Abstrato(); }
Currency TCustomECF::DoObterVendaBruta() { Abstrato(); }
Currency TCustomECF::DoObterTotalSangrias() { Abstrato(); }
Currency TCustomECF::DoObterTotalSuprimentos() { Abstrato(); }
Currency TCustomECF::DoObterSubtotal() { Abstrato(); }
void TCustomECF::DoDownloadSB(const std::string&) { Abstrato(); }
void TCustomECF::DoObterVersaoSB(std::string&) { Abstrato(); }
void TCustomECF::DoObterMeiosPagamento(std::shared_ptr<IMeiosPgto>&) { Abstrato(); }
void TCustomECF::DoObterCOOInicialFinal(std::string&, std::string&) { Abstrato(); }
void TCustomECF::DoObterAliquotas(TDoubleArray&) { Abstrato(); }
// An override must answer with the numbers FecharDocumentoAberto knows: 0 none, 1 fiscal coupon, 2
// non-fiscal receipt, 3 linked voucher, 4 management report.
std::uint8_t TCustomECF::DoObterDocumentoAberto() { Abstrato(); }
bool TCustomECF::DoVerificarDocumentoCancelavel() { Abstrato(); }
void TCustomECF::DoAbrirGaveta() { Abstrato(); }
bool TCustomECF::DoVerificarGavetaAberta() { Abstrato(); }
bool TCustomECF::DoPossuiGuilhotina() { Abstrato(); }
void TCustomECF::DoAcionarGuilhotina() { Abstrato(); }
void TCustomECF::DoProgramarFormasPagamento(const std::vector<TFormaPgtoEcf>&) { Abstrato(); }
void TCustomECF::DoProgramarLinhasEntreCupons(int) { Abstrato(); }
void TCustomECF::DoAberturaDoDia(Currency, const std::string&) { Abstrato(); }
// These two hooks have a working default, so a driver without special handling can use the TEF
// operations. An override that does not call the default has to maintain ModoTEF itself.
void TCustomECF::DoEntrarModoTEF() { ModoTEF = true; }
void TCustomECF::DoSairModoTEF() { ModoTEF = false; }
void TCustomECF::DoGerarEspelhoMFDData(std::string&, TDateTime, TDateTime, const std::string&) { Abstrato(); }
void TCustomECF::DoGerarEspelhoMFDCOO(std::string&, const std::string&, const std::string&, const std::string&) {
    Abstrato();
}
void TCustomECF::DoGerarArquivoMFDData(std::string&, TDateTime, TDateTime, const std::string&, std::uint8_t,
                                       std::uint8_t) {
    Abstrato();
}
void TCustomECF::DoGerarArquivoMFDCOO(std::string&, const std::string&, const std::string&, const std::string&,
                                      std::uint8_t) {
    Abstrato();
}
void TCustomECF::DoDownloadMF(const std::string&) { Abstrato(); }
bool TCustomECF::DoGerarIdentificacaoPAFECF(const TIdentificacaoPAFECF&) { Abstrato(); }
void TCustomECF::DoObterNomeArquivo(std::uint8_t, std::string&) { Abstrato(); }
void TCustomECF::DoConfigurarPorta(const std::string&, const std::string&) { Abstrato(); }
int TCustomECF::DoObterCodigoMarca() { Abstrato(); }
void TCustomECF::DoObterFabricante(std::string&) { Abstrato(); }
void TCustomECF::DoObterNomeDriver(std::string&) { Abstrato(); }

// ---- registry

TEcfFramework::~TEcfFramework() { DescarregarPacotes(); }

// Classes are kept in the order of registration and are not compared, so registering one twice
// lists it twice; each unit has to make sure it registers just once.
void TEcfFramework::RegistrarDriver(TEcfClass classe) { drivers_.push_back(std::move(classe)); }

void TEcfFramework::DescarregarPacotes() {
    // No part of the program adds a package, so the list stays empty.
    pacotes_.clear();
}

// Created at the first call, so units that register their drivers during static initialisation
// find it ready whatever order they start in.
TEcfFramework& GetEcfFramework() {
    static TEcfFramework framework;
    return framework;
}

}  // namespace ecf
