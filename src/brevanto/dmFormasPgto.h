#pragma once
// TFormasPgto: the payment methods (FORMAS_PGTO) with their card
// administrator's name and card brand. FLAGS bits: 0 every method, 1 left out
// of lists when ExcluirFlag2 is on, 2..6 mirror A_VISTA, PGT_FUT, CARTAO,
// DEBITO and PIX, 7 lets a non-cash method count as money. Rows are written
// through the module's update statements, after the before-post rules.
#include <cstdint>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TFormasPgto : public TDataSetBizObj {
public:
    // The receivable document types a method may have.
    static constexpr const char* TiposDocumento = "C,D,T,B,P,E,V,L,O,F,0,1,2,3,4,H,N,X";

    TFormasPgto(db::Database* database, db::Transaction* transaction);

    // Lists only active methods (LINATIVO "F").
    bool SomenteAtivas = false;
    // Leaves out methods whose bit 1 is set.
    bool ExcluirFlag2 = false;

    bool Localizar(const rtl::Variant& chave) override;
    // Methods with any of the flag bits (all for -1), ordered by `ordem`.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;

    std::string GetCodigo();
    std::string GetDescricao();
    bool GetLInativo();
    std::int32_t GetNPrzMedMax();
    std::int32_t GetNPrzMedMin();
    double GetNIOF();
    double GetNdesconto_Max();
    bool GetA_Vista();
    bool GetCartao();
    // tipo_doc, "O" when empty.
    std::string GetTipo_Doc();

    // The flags value with the bit set (valor true) or cleared.
    static std::int32_t SetBit(std::int32_t flags, int bit, bool valor);
    // The document type of the method with this code, read in the given
    // database and transaction; "O" when there is none.
    static std::string TipoDocDaForma(const std::string& codigo, db::Database& banco, db::Transaction& transacao);
    // The description of the method with this code; false (descricao untouched) when none.
    // Read in the given database and transaction.
    static bool DescricaoDaForma(const std::string& codigo, db::Database& banco, db::Transaction& transacao,
                                 std::string& descricao);
    // Bit 2 (cash) of the method; a code that does not exist raises
    // core::ERecNotFoundError ("Forma de Pagamento", code). Read in the given
    // database and transaction.
    static bool IsAVista(const std::string& codigo, db::Database& banco, db::Transaction& transacao);
    // acodcfe / acodnfce: the value must occur within the list of fiscal payment codes.
    static void ValidarTipoDoc(db::TField& campo);

private:
    void Montar();
    void AposAbrir();
    void NovoRegistro();
    void AntesDeGravar();
    bool preenchendoBandeira_ = false;
    bool preenchendoCodigo_ = false;
};

}  // namespace brevanto
