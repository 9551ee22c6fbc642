// The footer pictures of the printed order documents.
#include "uRoderadConfig.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConsultas.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "ov_api/uExceptions.h"
#include "roderad/pedido/uContextoPrograma.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uImpressorRoderad.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace roderad {

namespace {

const std::vector<std::string> kParametrosSessao = {"read_committed", "rec_version", "nowait"};

}  // namespace

// A context without a configuration leaves the three model numbers at 0, and
// TamanhoRodapeRecomendado then hands that 0 to the factories as it is.
TAmbienteRoderadConfig TAmbienteRoderadConfig::Padrao(const TContextoPrograma& contexto) {
    TAmbienteRoderadConfig a;
    NaConexaoDoPrograma(contexto, a.database, a.transacao);
    a.empresa = brevanto::EmpresaAtual();
    if (brevanto::TConfig* c = contexto.config) {
        a.modeloPedido = c->ModeloPedido();
        a.modeloPreVenda = c->ModeloPreVenda();
        a.modeloOrcamento = c->ModeloOrcamento();
    }
    a.impressao = TAmbienteImpressaoPedido::Padrao(contexto);
    return a;
}

TRoderadConfig::TRoderadConfig(TAmbienteRoderadConfig ambiente) : a_(std::move(ambiente)) {}

// The gate to the database for reads and writes alike. The read transaction is required even by
// the operations that open their own, so surroundings lacking either pointer fail in the same way
// everywhere.
db::Database& TRoderadConfig::Banco() const {
    if (!a_.database || !a_.transacao)
        throw core::EOperacaoInvalida("Imagens de rodapé sem banco de dados ou transação");
    return *a_.database;
}

// The name goes into the SQL text, because a column cannot be bound as a parameter; this closed
// list is what keeps that text fixed. "O" and "S" share one column, so storing or clearing the
// picture of one does the same to the other.
std::string TRoderadConfig::CampoImagemRodape(const std::string& tipo) {
    if (tipo == "V") return "imagem_rodape_dav";
    if (tipo == "P") return "imagem_rodape_pv";
    if (tipo == "O" || tipo == "S") return "imagem_rodape_orca";
    throw core::EValidationError(
        "Não é possível determinar o campo de imagem para o rodapé. Tipo de documento inválido ou sem suporte.");
}

// bitmap is assigned only when the result is true; on false the caller's string keeps what it held
// before.
bool TRoderadConfig::LerImagemRodape(const std::string& tipo, std::string& bitmap) const {
    const std::string campo = CampoImagemRodape(tipo);
    brevanto::TConsulta q(&Banco(), a_.transacao);
    q.SQL().SetText(rtl::FormatV("select %s from roderad_config where acodemp = :acodemp", {campo}));
    q.ParamByName("acodemp").SetAsString(a_.empresa);
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return false;
    }
    db::TField& f = q.FieldByName(campo);
    const std::string bytes = f.IsNull() ? std::string() : f.AsString();
    q.Close();
    // Content made only of blanks counts as no picture. The trimmed copy serves this test alone:
    // the caller gets the bytes untouched, since trimming binary data could cut off part of the
    // picture.
    if (rtl::Trim(bytes).empty()) return false;
    bitmap = bytes;
    return true;
}

std::string TRoderadConfig::ConverterParaBMP(const std::string& arquivo) {
    std::error_code erro;
    // With the error_code overload a path that cannot be examined gives false instead of a
    // filesystem exception, so it ends in the same message as a missing file. A directory is
    // refused here too.
    if (!std::filesystem::is_regular_file(arquivo, erro))
        throw core::EValidationError(
            rtl::FormatV("O arquivo informado não foi localizado: %s. Verifique e tente novamente", {arquivo}));
    QImageReader leitor(QString::fromStdString(arquivo));
    // The content decides and the file extension is ignored: a PNG named foto.jpg is still
    // accepted as PNG.
    leitor.setDecideFormatFromContent(true);
    const QByteArray formato = leitor.format().toLower();
    if (formato != "png" && formato != "jpeg" && formato != "jpg" && formato != "bmp")
        throw core::EValidationError("O arquivo não é uma imagem PNG, JPEG ou BMP");
    // The format test above looks only at how the file begins; decoding the pixels is what reveals
    // a damaged picture.
    QImage imagem = leitor.read();
    if (imagem.isNull())
        throw core::EValidationError("Não foi possível ler a imagem: " + leitor.errorString().toStdString());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!imagem.save(&buffer, "BMP")) throw core::EValidationError("Não foi possível converter a imagem para BMP");
    // The length is passed explicitly because BMP data contains zero bytes, at which a plain C
    // string would end.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The type and the file are checked before the transaction starts, so a wrong letter or a bad
// picture never reaches the database.
void TRoderadConfig::GravarImagemRodape(const std::string& arquivo, const std::string& tipo) const {
    const std::string campo = CampoImagemRodape(tipo);
    const std::string bmp = ConverterParaBMP(arquivo);
    db::Transaction tx(Banco(), kParametrosSessao);
    db::TransactionScope trabalho(tx);
    // %0:s serves as both column and parameter name: type "P" gives (acodemp, imagem_rodape_pv)
    // values (:acodemp, :imagem_rodape_pv). Matching on acodemp updates the company's existing
    // row, leaving its other columns alone, or inserts the first one.
    db::Statement st(Banco(), tx,
                     rtl::FormatV("update or insert into roderad_config \n"
                                  "(acodemp, %0:s) values (:acodemp, :%0:s)\n"
                                  " matching (acodemp)",
                                  {campo}));
    st.SetParam("acodemp", rtl::Variant(a_.empresa));
    st.SetParam(campo, rtl::Variant(bmp));
    st.Execute();
    trabalho.Commit();
}

// Unlike CampoImagemRodape this refuses no letter: whatever is not "V" or "P", "S" included, is
// measured with the quotation model.
void TRoderadConfig::TamanhoRodapeRecomendado(const std::string& tipo, int& altura, int& largura) const {
    std::unique_ptr<TCustomImpressorRoderad> modelo;
    if (tipo == "V")
        modelo = TImpressorDAVPedidoFactory::CriarImpressor(a_.impressao, a_.modeloPedido, nullptr);
    else if (tipo == "P")
        modelo = TImpressorPreVendaFactory::CriarImpressor(a_.impressao, a_.modeloPreVenda, nullptr);
    else
        modelo = TImpressorDAVOrcamentoFactory::CriarImpressor(a_.impressao, a_.modeloOrcamento, nullptr);
    modelo->ObterTamanhoRodape(altura, largura);
}

// Sets the column to null instead of deleting the row, because the same row holds the company's
// pictures for the other document kinds.
void TRoderadConfig::LimparImagemRodape(const std::string& tipo) const {
    const std::string campo = CampoImagemRodape(tipo);
    db::Transaction tx(Banco(), kParametrosSessao);
    db::TransactionScope trabalho(tx);
    db::Statement st(Banco(), tx,
                     rtl::FormatV("update roderad_config set %s = null where acodemp = :acodemp", {campo}));
    st.SetParam("acodemp", rtl::Variant(a_.empresa));
    st.Execute();
    trabalho.Commit();
}

}  // namespace roderad
