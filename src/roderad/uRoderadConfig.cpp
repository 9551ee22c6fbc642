/*
 * Keeps the footer pictures of the printed order documents in one row per company, with a column
 * for each document kind. Reading, storing and clearing first turn the type letter into a column
 * name and then put that name into their SQL text. Storing also converts the chosen file to BMP in
 * memory. The recommended size comes from the print model configured for the kind, not from the
 * stored picture.
 */
#include "uRoderadConfig.h"

#include <filesystem>

#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConsultaFactory.h"
#include "brevanto/uConsultas.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "db/Query.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uImpressorRoderad.h"

// Qt after the data layer: Qt's "slots" keyword would clash with a member there.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace roderad {

namespace {

const char* const kParametrosSessao = "read_committed\nrec_version\nnowait";

}  // namespace

std::string TRoderadConfig::CampoImagemRodape(const std::string& tipo) {
    if (tipo == "V") return "imagem_rodape_dav";
    if (tipo == "P") return "imagem_rodape_pv";
    if (tipo == "O" || tipo == "S") return "imagem_rodape_orca";
    throw core::EValidationError(
        "Não é possível determinar o campo de imagem para o rodapé. Tipo de documento inválido ou sem suporte.");
}

bool TRoderadConfig::LerImagemRodape(const std::string& tipo, std::string& bitmap) {
    // A column name can't be a bound parameter, so it goes into the SQL text. An unknown letter
    // raises here, before a query is made.
    const std::string campo = CampoImagemRodape(tipo);
    auto q = brevanto::ConsultaFactory()->CriarConsulta();
    q->SQL().SetText(rtl::FormatV("select %s from roderad_config where acodemp = :acodemp", {campo}));
    q->ParamByName("acodemp").SetAsString(brevanto::EmpresaAtual());
    q->Open();
    if (q->IsEmpty()) {
        q->Close();
        return false;
    }
    db::TField& f = q->FieldByName(campo);
    // The bytes are copied out before Close, because f refers to a field of the open query.
    const std::string bytes = f.IsNull() ? std::string() : f.AsString();
    q->Close();
    // A null, empty or blank column counts as no picture, and bitmap then keeps what the caller
    // had in it.
    if (rtl::Trim(bytes).empty()) return false;
    bitmap = bytes;
    return true;
}

std::string TRoderadConfig::ConverterParaBMP(const std::string& arquivo) {
    std::error_code erro;
    // With the error_code overload a path that can't be examined gives false instead of throwing,
    // so it ends in the same message as a missing file or a folder.
    if (!std::filesystem::is_regular_file(arquivo, erro))
        throw core::EValidationError(
            rtl::FormatV("O arquivo informado não foi localizado: %s. Verifique e tente novamente", {arquivo}));
    QImageReader leitor(QString::fromStdString(arquivo));
    // The content decides the format, not the extension: a PNG file named foto.jpg is read as PNG.
    leitor.setDecideFormatFromContent(true);
    const QByteArray formato = leitor.format().toLower();
    if (formato != "png" && formato != "jpeg" && formato != "jpg" && formato != "bmp")
        throw core::EValidationError("O arquivo não é uma imagem PNG, JPEG ou BMP");
    QImage imagem = leitor.read();
    if (imagem.isNull())
        throw core::EValidationError("Não foi possível ler a imagem: " + leitor.errorString().toStdString());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!imagem.save(&buffer, "BMP")) throw core::EValidationError("Não foi possível converter a imagem para BMP");
    // The length is passed explicitly because BMP data contains zero bytes, which would cut the
    // string short.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void TRoderadConfig::GravarImagemRodape(const std::string& arquivo, const std::string& tipo) {
    const std::string campo = CampoImagemRodape(tipo);
    // Conversion comes before the session is opened, so a bad file fails without starting a
    // transaction.
    const std::string bmp = ConverterParaBMP(arquivo);
    brevanto::TEscopoSessao sessao(brevanto::Connection->CriarSessao(kParametrosSessao));
    // %0:s puts the column name in twice, so the parameter is named after the column: "P" gives
    // "(acodemp, imagem_rodape_pv) values (:acodemp, :imagem_rodape_pv)". The statement creates
    // the company's row if needed and otherwise changes this one column, leaving the other kinds'
    // pictures alone.
    db::Statement st(sessao->Database(), sessao->Transaction(),
                     rtl::FormatV("update or insert into roderad_config \n"
                                  "(acodemp, %0:s) values (:acodemp, :%0:s)\n"
                                  " matching (acodemp)",
                                  {campo}));
    st.SetParam("acodemp", rtl::Variant(brevanto::EmpresaAtual()));
    st.SetParam(campo, rtl::Variant(bmp));
    st.Execute();
    sessao.Commit();
}

void TRoderadConfig::TamanhoRodapeRecomendado(const std::string& tipo, int& altura, int& largura) {
    // The printer object is created just to ask for its size. Model 0 is used while no
    // configuration is loaded, and a letter other than "V" or "P" takes the quote model.
    auto& c = brevanto::Config;
    std::unique_ptr<TCustomImpressorRoderad> modelo;
    if (tipo == "V")
        modelo = TImpressorDAVPedidoFactory::CriarImpressor(c ? c->ModeloPedido() : 0, nullptr);
    else if (tipo == "P")
        modelo = TImpressorPreVendaFactory::CriarImpressor(c ? c->ModeloPreVenda() : 0, nullptr);
    else
        modelo = TImpressorDAVOrcamentoFactory::CriarImpressor(c ? c->ModeloOrcamento() : 0, nullptr);
    modelo->ObterTamanhoRodape(altura, largura);
}

void TRoderadConfig::LimparImagemRodape(const std::string& tipo) {
    const std::string campo = CampoImagemRodape(tipo);
    brevanto::TEscopoSessao sessao(brevanto::Connection->CriarSessao(kParametrosSessao));
    // The column is set to null instead of deleting the row, which also holds the other kinds'
    // pictures.
    db::Statement st(sessao->Database(), sessao->Transaction(),
                     rtl::FormatV("update roderad_config set %s = null where acodemp = :acodemp", {campo}));
    st.SetParam("acodemp", rtl::Variant(brevanto::EmpresaAtual()));
    st.Execute();
    sessao.Commit();
}

}  // namespace roderad
