// The Daruma driver: binding of its library, return handling and every operation through its library.
#include "uDarumaEcfImpl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

#include "devices/SharedLibrary.h"
#include "ov_api/uLogger.h"
#include "ov_api/uMoney.h"
#include "ov_api/uString.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uEcfTextos.h"
#include "ui/DialogService.h"

namespace ecf {

namespace {

// The include supplies the array's elements as text, so the .inc file has to remain a plain
// sequence of initializers. Carregar receives the whole array together with the library name.
const char* const kFuncoesDarumaEcf[] = {
#include "uDarumaFuncoes.inc"
};

const char* const kBibliotecaDarumaEcf = "DarumaFramework.dll";

// The slots of the functions kept at hand: the status read after every
// command, the commands of a coupon and the information read.
enum : std::size_t {
    // These values index aMao. The table in CarregarBiblioteca fills the slots and the ChamarAMao
    // calls read them back, so a new slot needs an entry in that table too.
    kStatusUltimoCmd,
    kImpressoraLigada,
    kStatusImpressora,
    kAbrirCupom,
    kVenderItem,
    kTotalizarCupom,
    kEfetuarPagamento,
    kEncerrarCupom,
    kRetornarInformacao
};

// Process-wide binding shared by every driver object.
TVinculoVendor& VinculoDaruma() {
    // A function-local static is built on the first call, so no initialization order between
    // source files matters, and concurrent first calls still build a single object.
    static TVinculoVendor v;
    return v;
}

std::string WDarumaEcf(const std::string& utf8) { return TextoVendor(utf8); }

// The parts one after the other, in place of what the text held (its room is
// kept from one use to the next).
std::string_view JuntarEm(std::string& texto, std::initializer_list<std::string_view> partes) {
    // The sizes are added up first so that the text grows at most once. No part may point into
    // texto itself, because its contents are cleared before the parts are appended. The returned
    // view stays valid until texto next changes.
    std::size_t n = 0;
    for (const auto parte : partes) n += parte.size();
    texto.clear();
    texto.reserve(n);
    for (const auto parte : partes) texto.append(parte);
    return texto;
}
std::string LidoDarumaEcf(const std::vector<char>& buf) { return TextoLido(buf); }
// An answer buffer of n zero bytes (and room for the ending zero).
std::vector<char> Buffer(std::size_t n) { return BufferResposta(n, 0); }

std::string Valor2(Currency v) { return TextoValor2(v); }
std::string TruncadoDarumaEcf(Currency v) { return TextoTruncado(v); }

// An amount with two implied decimals; an unreadable text counts as 0.
Currency Quantia(const std::string& texto) {
    // For example, "000000012345" is read as 12345 and divided by 100, giving 123.45. Code that
    // needs to tell a failed read from a true zero has to check for the error before coming here.
    Currency c{};
    if (!rtl::TryStrToCurr(rtl::Trim(texto), c)) c = Currency{};
    return c / Currency::FromInt(100);
}

// Types 0 and 1 are discounts, 2 and 3 surcharges; the second character tells an amount ($) from a
// percentage (%). Outside 0 to 3 the result is null: the methods that adjust an item or a total
// then send no command, while VenderItemVendor sends an empty text instead.
const char* CodigoDesconto(std::uint8_t tipo) {
    switch (tipo) {
        case 0:
            return "D$";
        case 1:
            return "D%";
        case 2:
            return "A$";
        case 3:
            return "A%";
        default:
            return nullptr;
    }
}

// A plain file name: no folder part, not "." or "..".
bool NomeSimples(const std::string& nome) {
    // Both kinds of slash are refused, so the name cannot lead out of the folder it is appended
    // to. An embedded zero is refused because c_str() would end there and the system call would
    // see a shorter name than the one checked.
    return !nome.empty() && nome != "." && nome != ".." && nome.find('/') == std::string::npos &&
           nome.find('\\') == std::string::npos && nome.find('\0') == std::string::npos;
}

// Copies a file to a new file beside the target, flushes it to disk and puts
// it in the target's place; the source stays. Returns 0 or the error number.
int CopiarSubstituindo(const std::string& origem, const std::string& destino) {
    // The copy is built under a temporary name in the target's own folder, so the final rename
    // stays within one file system and swaps the file in one step. Until then an existing target
    // keeps its old contents, and a failure at any step before the rename leaves it as it was.
    int in = ::open(origem.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    // mkstemp replaces the six X characters in place with a unique ending, which is why it gets
    // the writable data() and why temp holds the real name afterwards.
    std::string temp = destino + ".XXXXXX";
    int out = ::mkstemp(temp.data());
    if (out < 0) {
        // The error number is saved before close, which may overwrite errno.
        int e = errno;
        ::close(in);
        return e;
    }
    int erro = 0;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal has transferred nothing, so it is simply tried again;
            // the write below follows the same rule.
            if (errno == EINTR) continue;
            erro = errno;
            break;
        }
        if (n == 0) break;
        // write may accept fewer bytes than asked. If 65536 were read and 40000 written, feito
        // becomes 40000 and the next round writes the remaining 25536 from that offset.
        for (ssize_t feito = 0; feito < n;) {
            ssize_t w = ::write(out, buf + feito, static_cast<std::size_t>(n - feito));
            if (w < 0) {
                if (errno == EINTR) continue;
                erro = errno;
                break;
            }
            feito += w;
        }
        // The break in the write loop leaves just that inner loop, so the error has to be tested
        // again here to stop reading.
        if (erro) break;
    }
    struct stat st {};
    // mkstemp creates the file for its owner alone, so the source's permissions are carried over.
    // The mask 07777 drops the file type bits that st_mode also holds.
    if (!erro && ::fstat(in, &st) == 0) ::fchmod(out, st.st_mode & 07777);
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file whose contents were never written.
    if (!erro && ::fsync(out) != 0) erro = errno;
    // close can report a late write error, so its result counts, but it must not replace an
    // earlier error. The descriptor is closed in either case.
    if (::close(out) != 0 && !erro) erro = errno;
    ::close(in);
    if (!erro && ::rename(temp.c_str(), destino.c_str()) != 0) erro = errno;
    // After a failure the temporary file is removed, so no partial copies gather in the target
    // folder.
    if (erro) ::unlink(temp.c_str());
    return erro;
}

// Flushes a folder's entries (the rename) to disk.
void SincronizarPasta(const std::string& arquivo) {
    // The slash stays in the folder name: "/a/b.txt" gives "/a/". Without a slash, find_last_of
    // returns npos, npos + 1 wraps to 0 and the empty result is opened as ".".
    std::string pasta = arquivo.substr(0, arquivo.find_last_of('/') + 1);
    int fd = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The flush is an extra: the file is already in place under its final name, so a folder that
    // cannot be opened does not turn the move into an error.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

TDarumaEcf::TDarumaEcf(std::shared_ptr<core::IConfiguration> configuracao, std::shared_ptr<core::ILogger> logger)
    : TEcfBibliotecaVendor(std::move(configuracao), std::move(logger), VinculoDaruma()) {
    CarregarBiblioteca();
}

TDarumaEcf::~TDarumaEcf() = default;

int TDarumaEcf::Instancias() { return VinculoDaruma().instancias; }

void TDarumaEcf::CarregarBiblioteca() {
    // Inside the lambda the order matters: Carregar has to run first, because the loop below
    // copies the kept entries out of funcoes into aMao. Those slots spare the frequent commands a
    // lookup by name on each call.
    Vincular([](TVinculoVendor& novo) {
        novo.Carregar(kBibliotecaDarumaEcf, kFuncoesDarumaEcf);
        const std::pair<std::size_t, const char*> aMao[] = {
            {kStatusUltimoCmd, "rStatusUltimoCmdInt_ECF_Daruma"},
            {kImpressoraLigada, "rVerificarImpressoraLigada_ECF_Daruma"},
            {kStatusImpressora, "rStatusImpressora_ECF_Daruma"},
            {kAbrirCupom, "iCFAbrir_ECF_Daruma"},
            {kVenderItem, "iCFVender_ECF_Daruma"},
            {kTotalizarCupom, "iCFTotalizarCupom_ECF_Daruma"},
            {kEfetuarPagamento, "iCFEfetuarPagamentoFormatado_ECF_Daruma"},
            {kEncerrarCupom, "iCFEncerrar_ECF_Daruma"},
            {kRetornarInformacao, "rRetornarInformacao_ECF_Daruma"},
        };
        for (const auto& [slot, nome] : aMao) novo.aMao[slot] = novo.funcoes[nome];
    });
}

// ---- return handling

std::string TDarumaEcf::Interpretar(const char* funcao, int codigo, std::size_t tamanho) {
    // The library writes the explanation of a code into the buffer, so tamanho has to cover the
    // longest text it may return. The interpreting function's own result is not examined; the
    // trimmed text is all the caller gets.
    auto buf = Buffer(tamanho);
    Chamar(funcao, codigo, buf.data());
    return rtl::Trim(LidoDarumaEcf(buf));
}

// Decides what follows a command. False means it succeeded and true means the operator wants it
// repeated; any other outcome leaves by exception. With TratarErro off, an error becomes an
// EECFError for the caller; with it on, the operator is asked, and a refusal ends in Abort.
bool TDarumaEcf::TratarRetorno(const std::string& acao, int retorno) {
    std::string texto;
    // A non-negative result does not yet prove success. For these codes the verdict comes from the
    // status of the last command, while the remaining negative codes are explained directly by
    // eInterpretarRetorno at the end of the chain.
    if (retorno >= 0 || retorno == -1 || retorno == -12) {
        int erro = 0, aviso = 0;
        // The status is read straight after the command, before the check of the printer makes
        // library calls of its own.
        ChamarAMao(kStatusUltimoCmd, "rStatusUltimoCmdInt_ECF_Daruma", &erro, &aviso);
        if (DoVerificarImpressoraLigada()) {
            // A warning does not make the command fail: the box is shown and the method still
            // returns false when erro is 0. In TEF mode, or with the driver not enabled, the box
            // is left out.
            if (Habilitado && !ModoTEF && aviso > 1) {
                std::string textoAviso = Interpretar("eInterpretarAviso_ECF_Daruma", aviso);
                ui::ShowMessageBox(
                    rtl::Format("Atenção! Foi retornado este aviso da Impressora Fiscal ao tentar %s: \"%s\"", acao,
                                textoAviso),
                    "Aviso ECF", ui::MsgIcon::Warning, ui::mbOk);
            }
            if (erro == 0) return false;
            // TEF mode is left before any question is shown or exception thrown, so the error is
            // handled outside it.
            SairModoTEF();
            texto = Interpretar("eInterpretarErro_ECF_Daruma", erro);
        } else {
            if (!TratarErro) throw EECFError(retorno, "Impressora Desligada");
            if (ui::ShowMessageBox("A impressora fiscal está desligada. Deseja tentar novamente?", "Erro ECF",
                                   ui::MsgIcon::Error, ui::mbYesNo) == ui::mrYes)
                return true;
            // Abort must not return: nothing after it in this branch gives the caller a result,
            // and going on would reach the general error handling with an empty text.
            rtl::Abort();
        }
    } else {
        texto = Interpretar("eInterpretarRetorno_ECF_Daruma", retorno);
    }
    if (!TratarErro) throw EECFError(retorno, texto);
    if (ui::ShowMessageBox(rtl::Format("Ocorreu um erro ao tentar %s:\r\n%s\r\nDeseja tentar novamente?", acao, texto),
                           "Erro ECF", ui::MsgIcon::Error, ui::mbYesNo) == ui::mrYes)
        return true;
    rtl::Abort();
}

// The check without dialog or repetition, for reads that should fail at once. The argument is
// evaluated first, so the command has already run when its status is read here. The verdict rests
// on erro alone; retorno merely travels along in the exception.
void TDarumaEcf::VerificarErro(int retorno) {
    int erro = 0, aviso = 0;
    ChamarAMao(kStatusUltimoCmd, "rStatusUltimoCmdInt_ECF_Daruma", &erro, &aviso);
    if (erro == 0) return;
    SairModoTEF();
    throw EECFError(retorno, Interpretar("eInterpretarErro_ECF_Daruma", erro, 200));
}

template <class F>
void TDarumaEcf::Laco(const std::string& acao, F chamada) {
    // Runs the command until TratarRetorno accepts it. The callable must return the library's
    // result code and be fit to run again, so the callers build their buffers or converted texts
    // inside it or reuse values that do not change. Code after a Laco call runs only on success,
    // since the other ways out are exceptions.
    while (TratarRetorno(acao, chamada())) {
    }
}

// Reads one value by its index. tamanho is the length of the answer without the ending zero and
// must not be shorter than what the library writes for that index. Each attempt starts with a
// fresh zeroed buffer, so nothing from a failed attempt mixes into the next answer.
std::string TDarumaEcf::Informacao(const char* indice, std::size_t tamanho, const std::string& acao) {
    std::string out;
    Laco(acao, [&] {
        auto buf = Buffer(tamanho);
        int r = ChamarAMao(kRetornarInformacao, "rRetornarInformacao_ECF_Daruma", indice, buf.data());
        out = LidoDarumaEcf(buf);
        return r;
    });
    return out;
}

// ---- files

std::string TDarumaEcf::PastaRelatorios() {
    // The folder comes from the library's own settings and is asked for at each call instead of
    // being kept here, so a changed setting is picked up by the next report.
    auto buf = Buffer(300);
    Chamar("regRetornaValorChave", "START", "LocalArquivosRelatorios", buf.data());
    return LidoDarumaEcf(buf);
}

// Moves a generated report into the fiscal printer folder under the name destino and returns the
// full new path. An existing file of that name is replaced. A plain rename is tried first and the
// copy serves just the case of two file systems.
std::string TDarumaEcf::MoverArquivoGerado(const std::string& origem, const std::string& destino) {
    std::string fonte = PastaRelatorios() + origem;
    std::string alvo = PastaImpressoraFiscal() + "/" + destino;
    // Builds the exception without throwing it, so the throw stays visible at each point of
    // failure. The code is taken by value because formatting the message may change errno.
    auto falha = [&](int codigo) {
        return EOSError(codigo, rtl::Format("Ocorreu o seguinte erro tentando mover o arquivo \"%s\" para \"%s\": %s",
                                            fonte, alvo, std::string(std::strerror(codigo))));
    };
    // The name is checked before any file is touched, since it is appended to the folder as it
    // stands.
    if (!NomeSimples(destino)) throw falha(EINVAL);
    if (::rename(fonte.c_str(), alvo.c_str()) == 0) {
        SincronizarPasta(alvo);
        return alvo;
    }
    int erro = errno;
    // EXDEV means that source and target lie on different file systems, which rename cannot
    // bridge. Other errors, such as a missing source, would defeat a copy as well and are reported
    // at once.
    if (erro != EXDEV) throw falha(erro);
    // Another file system: a copy flushed to disk, then the source removed.
    erro = CopiarSubstituindo(fonte, alvo);
    if (erro) throw falha(erro);
    SincronizarPasta(alvo);
    // The source goes last, when the copy is complete and its folder entry flushed, so the report
    // exists at one of the two places throughout. If this removal fails, the exception is thrown
    // with the target already in place.
    if (::unlink(fonte.c_str()) != 0) throw falha(errno);
    return alvo;
}

void TDarumaEcf::DoObterNomeArquivo(std::uint8_t Tipo, std::string& Nome) {
    static const char* const nomes[] = {"leiturax.ser",    "retorno.txt",      "retorno.txt",     "espelho_mfd.txt",
                                        "ato_mf_data.txt", "ato_mfd_data.txt", "ato_tdm_data.txt"};
    // The table has seven names, for types 0 to 6. A larger type yields an empty name instead of
    // reading past its end.
    if (Tipo > 6) {
        Nome.clear();
        return;
    }
    std::string pasta = PastaRelatorios();
    // A separator is added only when the folder does not already end in one; the backslash counts
    // too, as the setting may hold a Windows path.
    if (pasta.empty() || (pasta.back() != '/' && pasta.back() != '\\')) pasta += '/';
    Nome = pasta + nomes[Tipo];
}

void TDarumaEcf::DoGerarEspelhoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                       const std::string&) {
    // The first argument selects the kind of range: "1" here for dates, "2" in the COO variant.
    // The dates go as six digits, day first.
    Laco("Gerar Espelho MFD por Data", [&] {
        std::string a = rtl::FormatDateTime("ddmmyy", DataInicial), b = rtl::FormatDateTime("ddmmyy", DataFinal);
        return Chamar("rGerarEspelhoMFD_ECF_Daruma", "1", a.c_str(), b.c_str());
    });
    // Reached only after the library has reported success. The file is taken from the report
    // folder and Arquivo receives its new path.
    Arquivo = MoverArquivoGerado("espelho_mfd.txt", "espelho_mfd.txt");
}

void TDarumaEcf::DoGerarEspelhoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                      const std::string&) {
    Laco("Gerar Espelho MFD por COO", [&] {
        std::string a = WDarumaEcf(COOInicial), b = WDarumaEcf(COOFinal);
        return Chamar("rGerarEspelhoMFD_ECF_Daruma", "2", a.c_str(), b.c_str());
    });
    // Unlike the variant by date, the file stays in the library's report folder; type 3 gives the
    // path of espelho_mfd.txt there.
    ObterNomeArquivo(3, Arquivo);
}

void TDarumaEcf::DoGerarArquivoMFDData(std::string& Arquivo, TDateTime DataInicial, TDateTime DataFinal,
                                       const std::string&, std::uint8_t OpcaoGeracao, std::uint8_t) {
    static const char* const relatorios[] = {"MF", "MFD", "TDM"};
    static const char* const acoes[] = {"Gerar Arquivo MF por Data", "Gerar Arquivo MFD por Data",
                                        "Gerar Arquivo TDM por Data"};
    // The option indexes both tables, so values above 2 must stop here. Nothing is generated then
    // and Arquivo keeps what it held.
    if (OpcaoGeracao > 2) return;
    Laco(acoes[OpcaoGeracao], [&] {
        std::string a = rtl::FormatDateTime("ddmmyyyy", DataInicial), b = rtl::FormatDateTime("ddmmyyyy", DataFinal);
        return Chamar("rGerarRelatorio_ECF_Daruma", relatorios[OpcaoGeracao], "DATAM", a.c_str(), b.c_str());
    });
    // Types 4 to 6 are the names that match options 0 to 2: option 1 gives type 5, which is
    // ato_mfd_data.txt.
    ObterNomeArquivo(static_cast<std::uint8_t>(4 + OpcaoGeracao), Arquivo);
}

void TDarumaEcf::DoGerarArquivoMFDCOO(std::string& Arquivo, const std::string& COOInicial, const std::string& COOFinal,
                                      const std::string&, std::uint8_t OpcaoGeracao) {
    // Option 0 produces the MF file and option 1 the MFD file; higher values do nothing. With
    // option 0 the two range texts are sent as CRZ numbers, despite their COO names.
    if (OpcaoGeracao > 1) return;
    bool mf = OpcaoGeracao == 0;
    Laco(mf ? "Gerar Arquivo MF por CRZ" : "Gerar Arquivo MFD por COO", [&] {
        std::string a = WDarumaEcf(COOInicial), b = WDarumaEcf(COOFinal);
        return Chamar("rGerarRelatorio_ECF_Daruma", mf ? "MF" : "MFD", mf ? "CRZ" : "COO", a.c_str(), b.c_str());
    });
    Arquivo =
        mf ? MoverArquivoGerado("daruma.mf", "ato_mf_coo.bin") : MoverArquivoGerado("daruma.mfd", "ato_mfd_coo.bin");
}

void TDarumaEcf::DoDownloadMF(const std::string& Arquivo) {
    Laco("Fazer o download do arquivo MF", [&] {
        std::string a = WDarumaEcf(Arquivo);
        return Chamar("rEfetuarDownloadMF_ECF_Daruma", a.c_str());
    });
}

// ---- commands

void TDarumaEcf::DoAbrirPortaSerial(const std::string& Porta) {
    // No port is opened here: the method only writes the library's settings for the rounding mode
    // and the port.
    std::string p = WDarumaEcf(Porta);
    Chamar("regAlterarValor_Daruma", "ECF/ArredondarTruncar", "T");
    Chamar("regAlterarValor_Daruma", "ECF/PortaSerial", p.c_str());
}

// Opening only writes settings, so nothing is held that would need closing.
void TDarumaEcf::DoFecharPortaSerial() {}

void TDarumaEcf::DoAbrirCupom(const std::shared_ptr<IConsumidor>& Consumidor, std::string& COO) {
    // The consumer is optional; without one, three empty texts are sent and the coupon is opened
    // all the same.
    std::string doc = Consumidor ? Consumidor->GetDocumento() : std::string();
    std::string nome = Consumidor ? Consumidor->GetNome() : std::string();
    std::string end = Consumidor ? Consumidor->GetEndereco() : std::string();
    Log(rtl::Format("[DARUMA] Abrir Cupom. Dados Consumidor: CPF: %s; NOME: %s; END=%s;", doc, nome, end));
    Laco("Abrir o Cupom Fiscal", [&] {
        // The name is cut to 30 characters while still UTF-8, before the conversion to the
        // library's text. The converted strings are named variables because their c_str() pointers
        // must stay valid during the call.
        std::string a = WDarumaEcf(doc), b = WDarumaEcf(rtl::Utf8Left(nome, 30)), c = WDarumaEcf(end);
        return ChamarAMao(kAbrirCupom, "iCFAbrir_ECF_Daruma", a.c_str(), b.c_str(), c.c_str());
    });
    // The number is read from the printer after the coupon has been opened, so it belongs to the
    // new document.
    ObterCOO(COO);
}

void TDarumaEcf::VenderItemVendor(const std::string& Codigo, const std::string& Descricao, const std::string& aliquota,
                                  double Quantidade, const std::string& Unidade, Currency ValorUnitario,
                                  std::uint8_t TipoDesconto, Currency Desconto, bool) {
    std::string codigo = PadEsquerda(Codigo, 14);
    // The description is padded through the member descricao_, whose room is reused from item to
    // item. Nothing may refill that member before the last attempt below has finished.
    const std::string& descricao = PadDireitaEm(descricao_, Descricao, 29);
    // Plain ASCII comes out of the padding at its width already.
    std::string unidade = PadDireita(Unidade, 2);
    if (!rtl::IsAscii(Unidade)) unidade = rtl::Utf8Left(unidade, 2);
    std::string qtd = TextoDecimal(static_cast<long double>(Quantidade), 3);
    std::string valor = Valor2(ValorUnitario);
    std::string desconto = Valor2(Desconto);
    const char* tipo = CodigoDesconto(TipoDesconto);
    // The line is built only when the logger takes DEBUG lines.
    if (Logger->GetLevel() >= core::LogLevel::Debug)
        Log(JuntarEm(linhaLog_, {"[DARUMA] Registrando item na ECF: COD=", codigo, "; DES=", descricao, "; TT=",
                                 aliquota, "; QTD=", qtd, "; UND=", unidade, "; VR=", valor, "; DV=", desconto}));
    // The library's argument order differs from the log line: rate, quantity, price, discount
    // kind, discount, code, unit, description. The numeric texts are built once and shared by the
    // attempts, and an unknown discount type is sent as an empty text, never as a null pointer.
    Laco("Vender Item", [&] {
        const TTextoCp1252 a(aliquota), c(codigo), u(unidade), d(descricao);
        return ChamarAMao(kVenderItem, "iCFVender_ECF_Daruma", a.c_str(), qtd.c_str(), valor.c_str(), tipo ? tipo : "",
                          desconto.c_str(), c.c_str(), u.c_str(), d.c_str());
    });
}

void TDarumaEcf::DoCancelarItem(int Item) {
    Laco("Cancelar o item", [&] {
        std::string item = std::to_string(Item);
        return Chamar("iCFCancelarItem_ECF_Daruma", item.c_str());
    });
}

void TDarumaEcf::DoCancelarCupom() {
    Log("[DARUMA] Cancelando cupom");
    Laco("Cancelar o cupom", [&] { return Chamar("iCFCancelar_ECF_Daruma"); });
}

// The first three texts are not used; the library receives the last four, in the order given.
void TDarumaEcf::DoEstornarNaoFiscalVinculadoPosterior(const std::string&, const std::string&, const std::string&,
                                                       const std::string& T4, const std::string& T5,
                                                       const std::string& T6, const std::string& T7) {
    Laco("Estorno de cupom nao fiscal vinculado posterior", [&] {
        std::string a = WDarumaEcf(T4), b = WDarumaEcf(T5), c = WDarumaEcf(T6), d = WDarumaEcf(T7);
        return Chamar("iCCDEstornar_ECF_Daruma", a.c_str(), b.c_str(), c.c_str(), d.c_str());
    });
}

void TDarumaEcf::DoDescontoAcrescimoItem(int Item, std::uint8_t Tipo, Currency Valor) {
    const char* codigo = CodigoDesconto(Tipo);
    if (!codigo) return;
    // The kind of adjustment picks the function, while codigo still tells amount from percentage.
    // The null test above has already excluded types over 3, so the second branch means 2 or 3.
    const char* funcao = Tipo <= 1 ? "iCFLancarDescontoItem_ECF_Daruma" : "iCFLancarAcrescimoItem_ECF_Daruma";
    Laco(Tipo <= 1 ? "Lançar desconto no item" : "Lançar acréscimo no item", [&] {
        // The item number is sent with three digits, 7 becoming "007", whereas DoCancelarItem
        // sends the bare "7".
        std::string item = rtl::FormatFloat("000", Item), valor = Valor2(Valor);
        return Chamar(funcao, item.c_str(), codigo, valor.c_str());
    });
}

void TDarumaEcf::DoEfetuarPagamento(const std::string& FormaPgto, const std::string&, Currency Valor) {
    // The amount goes through the truncating conversion, unlike prices and discounts of items,
    // which use Valor2. It is built once, so the logged text is the one sent on every attempt.
    std::string valor = TruncadoDarumaEcf(Valor);
    Log(rtl::Format("[DARUMA] Efetuando pagamento. FP=%s; VR=%s", FormaPgto, valor));
    Laco("Efetuar Pgto", [&] {
        const TTextoCp1252 forma(FormaPgto);
        return ChamarAMao(kEfetuarPagamento, "iCFEfetuarPagamentoFormatado_ECF_Daruma", forma.c_str(), valor.c_str());
    });
}

void TDarumaEcf::DoTotalizarCupom(std::uint8_t Tipo, Currency Valor) {
    const char* codigo = CodigoDesconto(Tipo);
    // An unknown type returns before any command is sent, so the coupon is then not totalized and
    // the caller gets no error.
    if (!codigo) return;
    Laco("Totalizar o Cupom", [&] {
        std::string valor = TruncadoDarumaEcf(Valor);
        return ChamarAMao(kTotalizarCupom, "iCFTotalizarCupom_ECF_Daruma", codigo, valor.c_str());
    });
}

void TDarumaEcf::DoFecharCupom(const std::string& Mensagem) {
    Log("[DARUMA] Fechando Cupom");
    Laco("Fechar o Cupom", [&] {
        const TTextoCp1252 m(Mensagem);
        return ChamarAMao(kEncerrarCupom, "iCFEncerrar_ECF_Daruma", "0", m.c_str());
    });
}

void TDarumaEcf::DoEstornarFormaPagamento(const std::string& FormaOrigem, const std::string& FormaDestino,
                                          Currency Valor) {
    Laco("Estornando Pgto", [&] {
        std::string o = WDarumaEcf(FormaOrigem), d = WDarumaEcf(FormaDestino), v = TruncadoDarumaEcf(Valor);
        return Chamar("iEstornarPagamento_ECF_Daruma", o.c_str(), d.c_str(), v.c_str());
    });
}

void TDarumaEcf::DoLeituraX(bool ViaSerial) {
    // The two ways are separate library functions, not one with a flag, so each has its own action
    // text for the error messages.
    if (ViaSerial)
        Laco("Efetuar Leitura X Via Serial", [&] { return Chamar("rLeituraX_ECF_Daruma"); });
    else
        Laco("Efetuar Leitura X", [&] { return Chamar("iLeituraX_ECF_Daruma"); });
}

void TDarumaEcf::DoReducaoZ() {
    Laco("Fazer a Redução Z", [&] {
        // The clock is read inside the lambda: if the operator leaves the retry question open for
        // minutes, the next attempt sends the current time and not the stale one. In the pattern
        // nn stands for minutes, so 14:05:09 is sent as "140509".
        TDateTime agora = rtl::Now();
        std::string d = rtl::FormatDateTime("ddmmyy", agora), h = rtl::FormatDateTime("hhnnss", agora);
        return Chamar("iReducaoZ_ECF_Daruma", d.c_str(), h.c_str());
    });
}

void TDarumaEcf::DoReducaoZAjusteRelogio(TDateTime DataHora) {
    Laco("Fazer a Redução Z com ajuste do relógio", [&] {
        // The same library function as in DoReducaoZ, but the moment comes from the caller, so a
        // repeated attempt sends the same date and time again.
        std::string d = rtl::FormatDateTime("ddmmyy", DataHora), h = rtl::FormatDateTime("hhnnss", DataHora);
        return Chamar("iReducaoZ_ECF_Daruma", d.c_str(), h.c_str());
    });
}

void TDarumaEcf::DoLeituraMFData(TDateTime DataInicial, TDateTime DataFinal, bool Completa, bool ViaSerial) {
    // Whether the reading is complete is a library setting, not an argument of the command. It
    // must be written before the call, and written in both cases, because the value of an earlier
    // reading would otherwise still apply.
    Chamar("regAlterarValor_Daruma", "ECF\\LMFCompleta", Completa ? "1" : "0");
    const char* funcao = ViaSerial ? "iMFLerSerial_ECF_Daruma" : "iMFLer_ECF_Daruma";
    Laco(ViaSerial ? "Efetuar Leitura MF por Data Via Serial" : "Efetuar Leitura MF por Data", [&] {
        std::string a = rtl::FormatDateTime("dd/mm/yyyy", DataInicial),
                    b = rtl::FormatDateTime("dd/mm/yyyy", DataFinal);
        return Chamar(funcao, a.c_str(), b.c_str());
    });
}

void TDarumaEcf::DoLeituraMFReducao(const std::string& ReducaoInicial, const std::string& ReducaoFinal, bool Completa,
                                    bool ViaSerial) {
    Chamar("regAlterarValor_Daruma", "ECF\\LMFCompleta", Completa ? "1" : "0");
    const char* funcao = ViaSerial ? "iMFLerSerial_ECF_Daruma" : "iMFLer_ECF_Daruma";
    Laco(ViaSerial ? "Efetuar Leitura MF por Redução Via Serial" : "Efetuar Leitura MF por Redução", [&] {
        // The reduction numbers go as the caller wrote them, converted but neither padded nor
        // checked. The setting written above is needed here for the same reason as in the reading
        // by date.
        std::string a = WDarumaEcf(ReducaoInicial), b = WDarumaEcf(ReducaoFinal);
        return Chamar(funcao, a.c_str(), b.c_str());
    });
}

void TDarumaEcf::DoSangria(Currency Valor, const std::string& Observacao) {
    Laco("Fazer Sangria", [&] {
        // The note is cut to 619 characters before the conversion. DoSuprimento and
        // DoImprimirRelatorioGerencial apply the same limit to their texts.
        std::string v = Valor2(Valor), o = WDarumaEcf(rtl::Utf8Left(Observacao, 619));
        return Chamar("iSangria_ECF_Daruma", v.c_str(), o.c_str());
    });
}

void TDarumaEcf::DoSuprimento(const std::string& FormaPgto, Currency Valor) {
    Laco("Fazer Suprimento", [&] {
        std::string v = Valor2(Valor), f = WDarumaEcf(rtl::Utf8Left(FormaPgto, 619));
        return Chamar("iSuprimento_ECF_Daruma", v.c_str(), f.c_str());
    });
}

void TDarumaEcf::DoAbrirRelatorioGerencial(int) {
    // The parameter is ignored: the report is always opened with index "00".
    Laco("Abrir Relatório Gerencial", [&] { return Chamar("iRGAbrir_ECF_Daruma", "00"); });
}

void TDarumaEcf::DoImprimirRelatorioGerencial(const std::string& Texto) {
    Laco("Imprimir o Relatório Gerencial", [&] {
        // Text beyond the limit is dropped, not carried into a second call, so a caller with a
        // longer report has to print it in pieces.
        std::string t = WDarumaEcf(rtl::Utf8Left(Texto, 619));
        return Chamar("iRGImprimirTexto_ECF_Daruma", t.c_str());
    });
}

void TDarumaEcf::DoFecharRelatorioGerencial() {
    Log("[DARUMA] Fechando Relatório Gerencial");
    Laco("Fechar o Relatório Gerencial", [&] { return Chamar("iRGFechar_ECF_Daruma"); });
}

void TDarumaEcf::DoAbrirComprovanteVinculado(const std::string& FormaPgto, int Parcelas, double Valor,
                                             const std::string& COO) {
    Log(rtl::Format("[DARUMA] Abrir Comprovante Não-Fiscal Vinculado. FP = %s; NP = %d; VR = %.2n; COO = %s", FormaPgto,
                    Parcelas, Valor, COO));
    Laco("Abrir Comprovante Não-Fiscal Vinculado", [&] {
        // The number of instalments is sent with two digits, 3 becoming "03", and the amount with
        // two decimals and no thousands grouping, while the log line above uses the grouped form.
        std::string f = WDarumaEcf(FormaPgto), p = rtl::FormatFloat("00", Parcelas), c = WDarumaEcf(COO),
                    v = rtl::FormatFloat("0.00", static_cast<long double>(Valor));
        return Chamar("iCCDAbrirSimplificado_ECF_Daruma", f.c_str(), p.c_str(), c.c_str(), v.c_str());
    });
}

void TDarumaEcf::DoImprimirComprovanteVinculado(const std::string& Texto) {
    Log(rtl::Format("[DARUMA] Imprimindo Comprovante NF. Texto = %s", Texto));
    Laco("Imprimir Comprovante Não-Fiscal Vinculado", [&] {
        std::string t = WDarumaEcf(Texto);
        return Chamar("iCCDImprimirTexto_ECF_Daruma", t.c_str());
    });
}

void TDarumaEcf::DoFecharComprovanteVinculado() {
    Log("[DARUMA] Fechando Comprovante Não-Fiscal Vinculado");
    Laco("Fechar Comprovante Não-Fiscal Vinculado", [&] { return Chamar("iCCDFechar_ECF_Daruma"); });
}

void TDarumaEcf::DoSegundaViaComprovanteVinculado() {
    Laco("Imprimir 2ª Via Comprovante Não-Fiscal Vinculado", [&] { return Chamar("iCCDSegundaVia_ECF_Daruma"); });
}

void TDarumaEcf::DoAbrirRecebimentoNaoFiscal(const std::string& CPF, const std::string& Nome,
                                             const std::string& Endereco) {
    Laco("Abre Recebimento Não-Fiscal MFD", [&] {
        std::string a = WDarumaEcf(CPF), b = WDarumaEcf(Nome), c = WDarumaEcf(Endereco);
        return Chamar("iCNFAbrir_ECF_Daruma", a.c_str(), b.c_str(), c.c_str());
    });
}

void TDarumaEcf::DoEfetuarRecebimentoNaoFiscal(int, Currency Valor) {
    // The index parameter is ignored, and both the log line and the command carry the fixed "00".
    std::string v = TruncadoDarumaEcf(Valor);
    Log(rtl::Format("[DARUMA] Efetuando Recebimento Não-Fiscal MFD. IND = %s; VR = %s", std::string("00"), v));
    Laco("Efetua Recebimento Não-Fiscal MFD", [&] { return Chamar("iCNFReceberSemDesc_ECF_Daruma", "00", v.c_str()); });
}

void TDarumaEcf::DoIniciarFechamentoRecebimento(std::uint8_t Tipo, Currency Valor) {
    const char* codigo = CodigoDesconto(Tipo);
    if (!codigo) return;
    Log("[DARUMA] Iniciando Fechamento de Recebimento Não-Fiscal");
    Laco("Inicia Fechamento Recebimento", [&] {
        std::string v = TruncadoDarumaEcf(Valor);
        // Receipts are totalized with the same function and slot as coupons; only the closing and
        // payment commands are their own.
        return ChamarAMao(kTotalizarCupom, "iCFTotalizarCupom_ECF_Daruma", codigo, v.c_str());
    });
}

void TDarumaEcf::DoEfetuarPagamentoRecebimento(const std::string& FormaPgto, Currency Valor, const std::string&,
                                               const std::string& Descricao) {
    std::string v = TruncadoDarumaEcf(Valor);
    Log(rtl::Format("[DARUMA] Efetuando pagamento. FP=%s; VR=%s; MSG=%s", FormaPgto, v, Descricao));
    Laco("Efetuar Pgto", [&] {
        std::string f = WDarumaEcf(FormaPgto), d = WDarumaEcf(Descricao);
        return Chamar("iCNFEfetuarPagamento_ECF_Daruma", f.c_str(), v.c_str(), d.c_str());
    });
}

void TDarumaEcf::DoFecharRecebimentoNaoFiscal(const std::string& Mensagem) {
    Log("[DARUMA] Fechando Recebimento");
    Laco("Fecha Recebimento Não-Fiscal MFD", [&] {
        std::string m = WDarumaEcf(Mensagem);
        return Chamar("iCNFEncerrar_ECF_Daruma", m.c_str());
    });
}

void TDarumaEcf::DoCancelarRecebimentoNaoFiscal(const std::string&, const std::string&, const std::string&) {
    Log("[DARUMA] Cancelando Recebimento Não-Fiscal");
    Laco("Cancela Recebimento Não-Fiscal MFD", [&] { return Chamar("iCNFCancelar_ECF_Daruma"); });
}

// ---- reads by information index

TDateTime TDarumaEcf::DoObterDataGravacaoSBUsuario() {
    std::string s = Informacao("93", 14, "Obter o usuário do ECF");
    // The 14 digits are day, month, four-digit year, hours, minutes and seconds run together; the
    // mask inserts the separators that StrToDateTime needs. There is no fallback value for an
    // answer that is not a date.
    return rtl::StrToDateTime(AplicarMascara(rtl::Utf8Left(s, 14), "99/99/9999 99:99:99"));
}
TDateTime TDarumaEcf::DoObterDataSoftwareBasico() {
    std::string s = Informacao("85", 14, "Obter a data do SW Basico da ECF");
    return rtl::StrToDateTime(AplicarMascara(rtl::Utf8Left(s, 14), "99/99/9999 99:99:99"));
}
void TDarumaEcf::DoObterMFAdicional(std::string& Texto) {
    // Index 78 answers with 21 characters: the first 20 hold the serial number, which
    // DoObterNumeroSerie takes, and the last one is the additional MF letter taken here. Positions
    // count from 1.
    Texto = rtl::Utf8Copy(Informacao("78", 21, "Obter a MF Adicional da ECF"), 21, 1);
}
void TDarumaEcf::DoObterMarca(std::string& Texto) { Texto = rtl::Trim(Informacao("80", 20, "Obter a marca do ECF")); }
void TDarumaEcf::DoObterModelo(std::string& Texto) { Texto = rtl::Trim(Informacao("81", 20, "Obter o modelo da ECF")); }
void TDarumaEcf::DoObterTipo(std::string& Texto) { Texto = rtl::Trim(Informacao("79", 7, "Obter o tipo da ECF")); }
void TDarumaEcf::DoObterCOO(std::string& COO) { COO = Informacao("26", 6, "Obter o numero do cupom"); }
void TDarumaEcf::DoObterNumeroSerie(std::string& Texto) {
    Texto = rtl::Trim(rtl::Utf8Left(Informacao("78", 21, "Obter o num série da ECF"), 20));
}
void TDarumaEcf::DoObterNumeroSerieMFD(std::string& Texto) {
    Texto = rtl::Trim(Informacao("77", 20, "Obter o número de série da MFD"));
}
void TDarumaEcf::DoObterNumeroECF(std::string& Texto) {
    Texto = rtl::Trim(Informacao("107", 21, "Obter o número da ECF"));
}
void TDarumaEcf::DoObterNumeroLoja(std::string& Texto) {
    Texto = rtl::Trim(Informacao("129", 21, "Obter o número da Loja"));
}
void TDarumaEcf::DoObterVersaoFirmware(std::string& Texto) {
    Texto = rtl::Trim(Informacao("84", 20, "Obter o número da versão do Firmware"));
}
void TDarumaEcf::DoObterNumeroUsuario(std::string& Texto) {
    // Two zeros are put before the three-digit answer, so "001" becomes "00001".
    Texto = "00" + Informacao("94", 3, "Obter o número do usuário");
}
void TDarumaEcf::DoObterCodigoNacional(std::string& Codigo) {
    Codigo = rtl::Trim(Informacao("82", 6, "Ler o codigo nacional de identificação do ECF"));
}
void TDarumaEcf::DoObterCCF(std::string& Valor) { Valor = Informacao("30", 6, "Obter o CCF"); }
void TDarumaEcf::DoObterCDC(std::string& Valor) { Valor = Informacao("45", 4, "Obter o CDC"); }
void TDarumaEcf::DoObterGRG(std::string& Valor) { Valor = Informacao("33", 6, "Obter o GRG"); }
void TDarumaEcf::DoObterGNF(std::string& Valor) { Valor = Informacao("28", 6, "Obter o GNF"); }
void TDarumaEcf::DoObterCRZ(std::string& CRZ) { CRZ = Informacao("24", 4, "Obter o CRZ"); }
void TDarumaEcf::DoObterCRO(std::string& CRO) { CRO = rtl::Trim(Informacao("23", 3, "Obter o CRO")); }
Currency TDarumaEcf::DoObterGT() { return Quantia(Informacao("1", 18, "Obter o GT")); }

TDateTime TDarumaEcf::DoObterDataMovimento() {
    return rtl::StrToDate(AplicarMascara(Informacao("70", 8, "Obter a Data do Movimento"), "00/00/0000"));
}
TDateTime TDarumaEcf::DoObterDataHoraUltimaRZ() {
    return rtl::StrToDateTime(
        AplicarMascara(Informacao("73", 14, "Obter a Data/Hora da ultima RZ"), "00/00/0000 00:00:00"));
}
void TDarumaEcf::DoObterVersaoSB(std::string& Versao) { Versao = rtl::Trim(Informacao("83", 6, "Ler a versão do SB")); }
std::uint8_t TDarumaEcf::DoObterDocumentoAberto() {
    // The answer is trimmed before the comparison because the field is two characters wide.
    // Anything but 1 to 4, an empty answer included, is reported as 0.
    std::string s = rtl::Trim(Informacao("56", 2, "Ler o tipo de documento atual"));
    if (s == "1") return 1;
    if (s == "2") return 2;
    if (s == "3") return 3;
    if (s == "4") return 4;
    return 0;
}
bool TDarumaEcf::DoVerificarDocumentoCancelavel() {
    // Only an exact "0" means no; any other answer counts as cancellable.
    return rtl::Trim(Informacao("46", 2, "Verificar se o documento é cancelável")) != "0";
}
bool TDarumaEcf::DoPossuiGuilhotina() { return rtl::Trim(Informacao("113", 6, "Obtendo informação")) == "1"; }

// ---- other reads

bool TDarumaEcf::DoVerificarReducaoZPendente() {
    std::string s;
    Laco("Verificar se a RZ está pendente", [&] {
        auto buf = Buffer(1);
        // The text is taken over inside the lambda because the buffer ends with it; after Laco it
        // holds the answer of the attempt that succeeded.
        int r = Chamar("rVerificarReducaoZ_ECF_Daruma", buf.data());
        s = LidoDarumaEcf(buf);
        return r;
    });
    return s == "1";
}

TDateTime TDarumaEcf::DoObterDataHora() {
    std::string data, hora;
    Laco("Obter a data/hora da ECF", [&] {
        auto d = Buffer(8), h = Buffer(6);
        int r = Chamar("rDataHoraImpressora_ECF_Daruma", d.data(), h.data());
        data = LidoDarumaEcf(d);
        hora = LidoDarumaEcf(h);
        return r;
    });
    // Eight date digits and six time digits joined give the 14 that the mask expects.
    return rtl::StrToDateTime(AplicarMascara(data + hora, "00/00/0000 00:00:00"));
}

// TratarRetorno calls this after commands, so it must call the library directly: going through
// Laco would lead back into TratarRetorno. When the first query answers 1, a status read confirms
// it, of which only the result code is used. Any final result but -6 counts as switched on.
bool TDarumaEcf::DoVerificarImpressoraLigada() {
    int r = ChamarAMao(kImpressoraLigada, "rVerificarImpressoraLigada_ECF_Daruma");
    if (r == 1) {
        char buf[15] = {};  // the 14 status characters and the ending zero
        r = ChamarAMao(kStatusImpressora, "rStatusImpressora_ECF_Daruma", static_cast<char*>(buf));
    }
    return r != -6;
}

std::uint16_t TDarumaEcf::DoObterStatus() {
    std::uint16_t status = ObterFlagsFiscais();
    // The flag is added on top of the fiscal flags, so one call tells both the state of the
    // document and whether the printer answers.
    if (!DoVerificarImpressoraLigada()) status |= 0x0002;
    return status;
}

std::uint16_t TDarumaEcf::DoObterFlagsFiscais() {
    auto buf = Buffer(18);
    Chamar("rStatusImpressoraBinario_ECF_Daruma", buf.data());
    std::string s = LidoDarumaEcf(buf);
    // Pairs of a position in the answer, counted from 1, and the bit it sets. A "1" at position 2,
    // for instance, sets bit 10, that is 0x0400. Positions not listed are ignored.
    static const std::pair<std::size_t, int> bits[] = {{1, 0}, {2, 10}, {5, 4},  {6, 11}, {7, 8},
                                                       {8, 7}, {9, 9},  {11, 1}, {12, 2}};
    std::uint16_t flags = 0;
    for (auto [posicao, bit] : bits)
        if (TrechoTexto(s, posicao, 1) == "1") flags |= static_cast<std::uint16_t>(1u << bit);
    // Bit 3 has no position in the table: it is set when a second read, index 57, answers "3".
    // Neither read goes through Laco, so asking for the flags opens no dialog.
    auto doc = Buffer(1);
    ChamarAMao(kRetornarInformacao, "rRetornarInformacao_ECF_Daruma", "57", doc.data());
    if (LidoDarumaEcf(doc) == "3") flags |= 0x0008;
    return flags;
}

void TDarumaEcf::DoObterDadosUltimaRZ(std::shared_ptr<IDadosUltimaRZ>& Dados) {
    Log("[DARUMA] Lendo Dados da ultima RZ...");
    auto buf = Buffer(1300);
    // Errors in this method are thrown through VerificarErro, without a retry question. Dados is
    // assigned only at the very end, so a failure on the way leaves the caller's object untouched.
    VerificarErro(Chamar("rRetornarDadosReducaoZ_ECF_Daruma", buf.data()));
    std::string resposta = rtl::Trim(LidoDarumaEcf(buf));
    Log(rtl::Format("[DARUMA] Lendo Dados da ultima RZ... Informação obtida: %s", resposta));
    auto campos = rtl::SplitString(resposta, ";");
    // The same buffer serves the second read. It is cleared first, because the tail of the long
    // first answer would otherwise follow a shorter second one.
    std::fill(buf.begin(), buf.end(), 0);
    VerificarErro(ChamarAMao(kRetornarInformacao, "rRetornarInformacao_ECF_Daruma", "21", buf.data()));
    std::string coos = LidoDarumaEcf(buf);
    Log("[DARUMA] Lendo Dados da ultima RZ... Decodificando a informação obtida");
    auto dados = std::make_shared<TDadosUltimaRZ>();
    // Field numbers count from 0. The helpers differ on bad input: a counter that is not a number
    // has no default here, while quantia turns an unreadable amount into 0.
    auto inteiro = [&](std::size_t i) { return rtl::StrToInt(ItemLista(campos, i)); };
    auto quantia = [&](std::size_t i) { return Quantia(ItemLista(campos, i)); };
    auto soma = [&](std::size_t a, std::size_t b) { return quantia(a) + quantia(b); };
    dados->SetIndicadorModo(false);
    dados->SetCRO(inteiro(27));
    dados->SetCRZ(inteiro(28));
    dados->SetCOO(inteiro(30));
    // The second answer starts with the final COO, followed by the initial one, six digits each:
    // "000120000101" gives final 120 and initial 101. An unreadable part counts as 0.
    dados->SetCOOInicial(rtl::StrToIntDef(rtl::Trim(TrechoTexto(coos, 7, 6)), 0));
    dados->SetCOOFinal(rtl::StrToIntDef(rtl::Trim(TrechoTexto(coos, 1, 6)), 0));
    dados->SetGNF(inteiro(31));
    dados->SetCCF(inteiro(32));
    dados->SetGRG(inteiro(34));
    dados->SetCFD(inteiro(35));
    dados->SetCFC(inteiro(39));
    dados->SetCDC(inteiro(43));
    dados->SetContadorAuxiliar3(inteiro(37));
    dados->SetContadorAuxiliar1(0);
    dados->SetContadorAuxiliar2(0);
    dados->SetGT(quantia(1));
    // The day's gross sales are the difference of two grand totals: fields of 1000000 and 950000
    // mean 10000.00 less 9500.00, so 500.00.
    dados->SetVendaBrutaDiaria((quantia(1) - quantia(2)).ToDouble());
    dados->SetDescontoICMS(quantia(3));
    dados->SetDescontoISS(quantia(4));
    dados->SetDescontoNF(quantia(23));
    dados->SetCancelamentoICMS(quantia(5));
    dados->SetCancelamentoISS(quantia(6));
    dados->SetCancelamentoNF(quantia(24));
    dados->SetAcrescimoICMS(quantia(7));
    dados->SetAcrescimoISS(quantia(8));
    dados->SetAcrescimoNF(quantia(25));
    // Each of these tax situations occupies two neighbouring fields. Their sum is stored here,
    // while the table of fixed totalizers below lists the two parts separately.
    dados->SetSubstituicaoICMS(soma(10, 11));
    dados->SetSubstituicaoISS(soma(16, 17));
    dados->SetIsentoICMS(soma(12, 13));
    dados->SetIsentoISS(soma(18, 19));
    dados->SetNaoIncidenciaICMS(soma(14, 15));
    dados->SetNaoIncidenciaISS(soma(20, 21));
    // These two amounts come from further library calls of their own, not from the fields split
    // above, and either can still throw.
    dados->SetSangrias(DoObterTotalSangrias());
    dados->SetSuprimentos(DoObterTotalSuprimentos());
    const std::string& data = ItemLista(campos, 0);
    // A date of zeros cannot be parsed, so today's date takes its place.
    dados->SetDataMovimento(data != "00000000" ? rtl::StrToDate(AplicarMascara(data, "00/00/0000")) : rtl::Date());

    Log("[DARUMA] Obtendo informações sobre as alíquotas");
    auto lista = dados->GetTotalizadores();
    const std::string& aliquotas = ItemLista(campos, 26);
    const std::string& valores = ItemLista(campos, 9);
    // Sixteen slots are read side by side: five characters in the rate list and 14 digits in the
    // value list. For i = 1 these are characters 6 to 10 and 15 to 28; "11800" gives kind 1 and
    // 1800 / 100 = 18.00, stored under the code T02.
    for (std::size_t i = 0; i < 16; ++i) {
        std::string bloco = TrechoTexto(aliquotas, 5 * i + 1, 5);
        double aliquota = rtl::StrToFloatDef(TrechoTexto(bloco, 2, 4), 0) / 100.0;
        // An empty or unreadable slot gives rate 0 and is skipped. The counter still advances, so
        // later codes keep their slot number and gaps may remain.
        if (std::fabs(aliquota) < 0.0001) continue;
        auto t = std::make_shared<TTotalizador>();
        t->SetCodigo(
            rtl::Format("%s%.2d", std::string(TrechoTexto(bloco, 1, 1) == "1" ? "T" : "S"), static_cast<int>(i + 1)));
        t->SetAliquota(aliquota);
        t->SetValor(Quantia(TrechoTexto(valores, 14 * i + 1, 14)));
        lista->Add(t);
    }
    Log("[DARUMA] Obtendo informações sobre os totalizadores");
    // Codes without a rate, paired with the field that holds their amount. They follow the rates
    // in the list and are added even when the amount is 0.
    static const std::pair<const char*, std::size_t> outros[] = {
        {"F1", 10},  {"F2", 11},  {"FS1", 16}, {"FS2", 17}, {"I1", 12},   {"I2", 13},
        {"IS1", 18}, {"IS2", 19}, {"N1", 14},  {"N2", 15},  {"NS1", 20},  {"NS2", 21},
        {"DT", 3},   {"AT", 7},   {"DS", 4},   {"AS", 8},   {"Can-T", 5}, {"Can-S", 6}};
    for (const auto& [codigo, campo] : outros) {
        auto t = std::make_shared<TTotalizador>();
        t->SetCodigo(codigo);
        t->SetAliquota(0);
        t->SetValor(quantia(campo));
        lista->Add(t);
    }
    Dados = dados;
}

Currency TDarumaEcf::DoObterVendaBruta() {
    Log("[DARUMA] Obtendo o Vr Venda Bruta");
    std::string lido = Informacao("2", 18, "Obter o Vr Venda Bruta");
    Log(rtl::Format("[DARUMA] Obtendo o Vr Venda Bruta. Informação Lida: %s", lido));
    // The same subtraction as in the reduction data, with the value of index 2 taken away from the
    // grand total as it stands now.
    return ObterGT() - Quantia(lido);
}

Currency TDarumaEcf::DoObterTotalSangrias() {
    Log("[DARUMA] Obtendo valor das sangrias");
    // The buffer starts filled with the character 0, so an answer the library leaves unwritten
    // reads as an amount of zero. A reported error is still thrown before the text is used.
    auto buf = BufferResposta(13, '0');
    VerificarErro(ChamarAMao(kRetornarInformacao, "rRetornarInformacao_ECF_Daruma", "8", buf.data()));
    std::string lido = LidoDarumaEcf(buf);
    Log(rtl::Format("[DARUMA] Obtendo valor das sangrias. Informação lida: %s", lido));
    return Quantia(lido);
}

Currency TDarumaEcf::DoObterTotalSuprimentos() {
    Log("[DARUMA] Obtendo valor dos suprimentos");
    auto buf = BufferResposta(247, '0');
    VerificarErro(ChamarAMao(kRetornarInformacao, "rRetornarInformacao_ECF_Daruma", "9", buf.data()));
    // The answer is much longer than the total, which sits in its first 13 characters. Trimming
    // comes before the cut, since leading blanks would push digits out of it.
    std::string lido = rtl::Utf8Left(rtl::Trim(LidoDarumaEcf(buf)), 13);
    Log(rtl::Format("[DARUMA] Obtendo valor dos suprimentos. Informação lida: %s", lido));
    return Quantia(lido);
}

Currency TDarumaEcf::DoObterSubtotal() {
    Log("[DARUMA] Lendo o Valor do cupom");
    std::string s;
    Laco("Ler o Subtotal do cupom", [&] {
        auto buf = Buffer(12);
        int r = Chamar("rCFSubTotal_ECF_Daruma", buf.data());
        s = LidoDarumaEcf(buf);
        return r;
    });
    return Quantia(s);
}

void TDarumaEcf::DoDownloadSB(const std::string&) {}

void TDarumaEcf::DoObterMeiosPagamento(std::shared_ptr<IMeiosPgto>& Meios) {
    std::string s;
    Laco("Ler meios de pagamento da ECF", [&] {
        auto buf = Buffer(331);
        int r = Chamar("rLerMeiosPagto_ECF_Daruma", buf.data());
        s = LidoDarumaEcf(buf);
        return r;
    });
    auto meios = std::make_shared<TMeiosPgto>();
    for (const auto& campo : rtl::SplitString(rtl::Trim(s), ";")) {
        auto m = std::make_shared<TMeioPgto>();
        // Names are cut to 16 characters and kept in the order of the answer. Every entry is
        // marked as linked, because nothing in the text is consulted for that.
        m->SetDescricao(rtl::Utf8Left(campo, 16));
        m->SetVinculado(true);
        meios->Add(m);
    }
    Meios = meios;
}

void TDarumaEcf::DoObterCOOInicialFinal(std::string& COOInicial, std::string& COOFinal) {
    Log("[DARUMA] Lendo o COO Inicial e Final");
    std::string s = Informacao("21", 67, "Obter o COO Inicial e Final");
    // The final COO comes first in the answer and the initial one second, so the two assignments
    // are not interchangeable. Both stay text here.
    COOFinal = TrechoTexto(s, 1, 6);
    COOInicial = TrechoTexto(s, 7, 6);
}

void TDarumaEcf::DoObterAliquotas(TDoubleArray& Aliquotas) {
    auto buf = Buffer(150);
    VerificarErro(Chamar("rLerAliquotas_ECF_Daruma", buf.data()));
    for (const auto& campo : rtl::SplitString(LidoDarumaEcf(buf), ";")) {
        int v = 0;
        // Each entry is one leading character and four digits, so "T1800" gives 18.0; entries
        // without a number are skipped. The values are appended and the array is not cleared, so
        // the caller decides what it holds beforehand.
        if (rtl::TryStrToInt(TrechoTexto(campo, 2, 4), v)) Aliquotas.push_back(v / 100.0);
    }
}

void TDarumaEcf::DoAbrirGaveta() {
    Laco("Abrir Gaveta", [&] { return Chamar("eAbrirGaveta_ECF_Daruma"); });
}

bool TDarumaEcf::DoVerificarGavetaAberta() {
    // The library writes the state through the pointer. Starting at 0 means that the drawer counts
    // as open only when a 1 has actually been written.
    int estado = 0;
    Laco("Verificar o estado da gaveta", [&] { return Chamar("rStatusGaveta_ECF_Daruma", &estado); });
    return estado == 1;
}

void TDarumaEcf::DoAcionarGuilhotina() {
    Log("[DARUMA] Acionando Guilhotina");
    Laco("Acionar a Guilhotina", [&] { return Chamar("eAcionarGuilhotina_ECF_Daruma", "1"); });
}

void TDarumaEcf::DoProgramarFormasPagamento(const std::vector<TFormaPgtoEcf>& Formas) {
    std::string lista;
    // The names are joined with the separator that is also passed as the last argument, as in
    // "Dinheiro|Cheque". A name must therefore not contain that character itself.
    for (std::size_t i = 0; i < Formas.size(); ++i) lista += (i ? "|" : "") + Formas[i].Descricao;
    Laco("Cadastrar Forma de Pgto", [&] {
        std::string l = WDarumaEcf(lista);
        return Chamar("confCadastrar_ECF_Daruma", "FPGTO", l.c_str(), "|");
    });
}

void TDarumaEcf::DoProgramarLinhasEntreCupons(int) {}

void TDarumaEcf::DoAberturaDoDia(Currency Valor, const std::string& FormaPgto) {
    // The opening reading is printed first, and the cash entry follows only for an amount above
    // zero. An exception in the reading means that no cash is registered.
    LeituraX(false);
    if (Valor.ToDouble() > 0.0001) Suprimento(FormaPgto, Valor);
}

void TDarumaEcf::DoEntrarModoTEF() {
    // Entering runs the base class first and then locks the keyboard; DoSairModoTEF undoes this in
    // the opposite order.
    TCustomECF::DoEntrarModoTEF();
    Log("[DARUMA] Entrando no modo TEF...");
    Chamar("eTEF_TravarTeclado_ECF_Daruma", 1);
}

void TDarumaEcf::DoSairModoTEF() {
    Log("[DARUMA] Saindo do modo TEF...");
    // Called without Laco on purpose: TratarRetorno leaves TEF mode while handling an error, and a
    // checked call here could lead back into it.
    Chamar("eTEF_TravarTeclado_ECF_Daruma", 0);
    TCustomECF::DoSairModoTEF();
}

bool TDarumaEcf::DoGerarIdentificacaoPAFECF(const TIdentificacaoPAFECF&) { return false; }

void TDarumaEcf::DoConfigurarPorta(const std::string& Porta, const std::string& Velocidade) {
    std::string p = WDarumaEcf(Porta), v = WDarumaEcf(Velocidade);
    // This writes the same port setting as DoAbrirPortaSerial, so whichever runs last decides the
    // port.
    Chamar("regAlterarValor_Daruma", "ECF/PortaSerial", p.c_str());
    Chamar("regAlterarValor_Daruma", "ECF/Velocidade", v.c_str());
}

int TDarumaEcf::DoObterCodigoMarca() { return 13; }
void TDarumaEcf::DoObterFabricante(std::string& Nome) { Nome = "Daruma"; }
void TDarumaEcf::DoObterNomeDriver(std::string& Nome) { Nome = "Daruma"; }

void RegistrarDaruma() { RegistrarDriverUmaVez<TDarumaEcf>("TDarumaEcf"); }

namespace {
// The unit registers its driver class when the program starts.
[[maybe_unused]] const bool kRegistradoDarumaEcf = (RegistrarDaruma(), true);
}  // namespace

}  // namespace ecf
