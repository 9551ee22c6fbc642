#pragma once
// Footer pictures of the printed order documents, one per company and
// document kind, stored as BMP in table roderad_config (key acodemp, the
// current company's code).
//
// LerImagemRodape reads on the process-wide connection and its transaction.
// GravarImagemRodape and LimparImagemRodape each run in a session of their
// own ("read_committed", "rec_version", "nowait") and commit it; on an error
// the session's transaction is rolled back and the error raised again. Two
// stations storing a picture for one company at once: the second waits for
// nothing (nowait) and gets the lock conflict as its error.
//
// The column comes only from CampoImagemRodape, never from input.
#include <string>

namespace roderad {

class TRoderadConfig {
public:
    // "V" imagem_rodape_dav, "P" imagem_rodape_pv, "O" and "S"
    // imagem_rodape_orca; any other letter raises core::EValidationError.
    static std::string CampoImagemRodape(const std::string& tipo);
    // True with the stored BMP bytes when the current company has a picture
    // for the type; false otherwise.
    static bool LerImagemRodape(const std::string& tipo, std::string& bitmap);
    // Reads the picture file (PNG, JPEG or BMP) and stores it as BMP. A file
    // that does not exist raises core::EValidationError "O arquivo informado
    // não foi localizado: %s. Verifique e tente novamente"; a file that is not
    // a readable picture raises core::EValidationError and stores nothing.
    static void GravarImagemRodape(const std::string& arquivo, const std::string& tipo);
    // Removes the picture of the type (a company without a row stays without one).
    static void LimparImagemRodape(const std::string& tipo);
    // The footer size (pixels at 100 %) of the model the station prints the
    // kind with ("V" TConfig::ModeloPedido, "P" ModeloPreVenda, "O"
    // ModeloOrcamento); 0 x 0 for a thermal roll. A model number the factory
    // refuses raises the factory's text.
    static void TamanhoRodapeRecomendado(const std::string& tipo, int& altura, int& largura);
    // The picture file's bytes converted to BMP; raises as GravarImagemRodape.
    static std::string ConverterParaBMP(const std::string& arquivo);
};

}  // namespace roderad
