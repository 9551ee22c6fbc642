#pragma once
// Footer pictures of the printed order documents, one per company and
// document kind, stored as BMP in table roderad_config (key acodemp, the
// company code the surroundings give).
//
// LerImagemRodape reads on the surroundings' database and transaction.
// GravarImagemRodape and LimparImagemRodape each run in a transaction of their
// own on that database ("read_committed", "rec_version", "nowait") and commit
// it; on an error that transaction is rolled back and the error raised again.
// Two stations storing a picture for one company at once: the second waits
// for nothing (nowait) and gets the lock conflict as its error.
//
// The column comes only from CampoImagemRodape, never from input.
#include <string>

#include "uImpressorRoderad.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

// What the footer pictures need of the program.
struct TAmbienteRoderadConfig {
    // Where the pictures are kept, and the transaction reads run in (both
    // required: an operation without them raises before touching anything).
    db::Database* database = nullptr;
    db::Transaction* transacao = nullptr;
    // The company whose pictures are read and stored.
    std::string empresa;
    // The model numbers the station prints each kind with (TConfig's
    // ModeloPedido, ModeloPreVenda and ModeloOrcamento).
    int modeloPedido = 0;
    int modeloPreVenda = 0;
    int modeloOrcamento = 0;
    // What the models measured for the recommended footer size are made
    // with.
    TAmbienteImpressaoPedido impressao;

    // The program's own: the context's connection and its default
    // transaction, the current company, the models of the context's
    // configuration and TAmbienteImpressaoPedido::Padrao.
    static TAmbienteRoderadConfig Padrao(const TContextoPrograma& contexto);
};

class TRoderadConfig {
public:
    explicit TRoderadConfig(TAmbienteRoderadConfig ambiente);

    // "V" imagem_rodape_dav, "P" imagem_rodape_pv, "O" and "S"
    // imagem_rodape_orca; any other letter raises core::EValidationError.
    static std::string CampoImagemRodape(const std::string& tipo);
    // True with the stored BMP bytes when the company has a picture for the
    // type; false otherwise.
    bool LerImagemRodape(const std::string& tipo, std::string& bitmap) const;
    // Reads the picture file (PNG, JPEG or BMP) and stores it as BMP. A file
    // that does not exist raises core::EValidationError "O arquivo informado
    // não foi localizado: %s. Verifique e tente novamente"; a file that is not
    // a readable picture raises core::EValidationError and stores nothing.
    void GravarImagemRodape(const std::string& arquivo, const std::string& tipo) const;
    // Removes the picture of the type (a company without a row stays without one).
    void LimparImagemRodape(const std::string& tipo) const;
    // The footer size (pixels at 100 %) of the model the station prints the
    // kind with ("V" modeloPedido, "P" modeloPreVenda, "O" modeloOrcamento);
    // 0 x 0 for a thermal roll. A model number the factory refuses raises the
    // factory's text.
    void TamanhoRodapeRecomendado(const std::string& tipo, int& altura, int& largura) const;
    // The picture file's bytes converted to BMP; raises as GravarImagemRodape.
    static std::string ConverterParaBMP(const std::string& arquivo);

    const TAmbienteRoderadConfig& Ambiente() const { return a_; }

private:
    db::Database& Banco() const;

    TAmbienteRoderadConfig a_;
};

}  // namespace roderad
