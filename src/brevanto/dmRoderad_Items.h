#pragma once
// TRoderad_Items: the lines of an order (ITEMSPEDIDO), each with its product's
// barcode. Rows are written by the update event of the main query: the line
// digest goes into md5, then the table updater writes the changed columns by
// the key PEDIDO_ID, ITEM_ID.
#include <cstdint>
#include <memory>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TGravadorTabela;
class TProdutos;

class TRoderad_Items : public TDataSetBizObj {
public:
    // On the given database and transaction.
    TRoderad_Items(db::Database* database, db::Transaction* transaction);
    ~TRoderad_Items() override;

    // The current company's lines.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // The lines of the order; with a line number (not Null) only that one.
    virtual bool AbrirPorPedido(const rtl::Variant& pedidoId, const rtl::Variant& itemId);
    // Counts the line on the find query, then closes the main query.
    virtual bool ExisteItem(const rtl::Variant& pedidoId, const rtl::Variant& itemId);

    // The products object (made on first use on the order's database and
    // transaction, reservation validation and history kind off), positioned on
    // the current line's product and kept there as the lines move.
    TProdutos& GetProdutos();

    // The line digest of the main query's current row.
    std::string GetMD5();
    // The line digest over any dataset holding the listed fields.
    static std::string CalcularMD5(db::TDataSet& dataSet);

    std::int32_t GetPedido_ID();
    void SetPedido_ID(std::int32_t valor);
    std::int32_t GetItem_ID();
    void SetItem_ID(std::int32_t valor);
    std::string GetProduto_ID();
    void SetProduto_ID(const std::string& valor);
    std::string GetDescricao();
    void SetDescricao(const std::string& valor);
    std::string GetDescr_Servico();
    void SetDescr_Servico(const std::string& valor);
    double GetQtde();
    void SetQtde(double valor);
    double GetValorUnit();
    void SetValorUnit(double valor);
    double GetDesconto();
    void SetDesconto(double valor);
    double GetVr_desconto();
    void SetVr_desconto(double valor);
    std::string GetAcrescimo_desconto();
    void SetAcrescimo_desconto(const std::string& valor);
    double GetQuant_atend();
    void SetQuant_atend(double valor);
    double GetNpercipi();
    void SetNpercipi(double valor);
    void SetDatainclusao(rtl::TDateTime valor);
    std::string GetStatus();
    void SetStatus(const std::string& valor);
    std::string GetAunidade();
    void SetAunidade(const std::string& valor);
    std::string GetAposicaoaliquota();
    void SetAposicaoaliquota(const std::string& valor);
    std::string GetAlegendaaliquota();
    void SetAlegendaaliquota(const std::string& valor);
    std::string GetLegendaAliquota() { return GetAlegendaaliquota(); }
    void SetLegendaAliquota(const std::string& valor) { SetAlegendaaliquota(valor); }
    rtl::Variant GetMecanico_id();
    void SetMecanico_id(const rtl::Variant& valor);
    rtl::Variant GetAcodempresa();
    void SetAcodempresa(const rtl::Variant& valor);
    std::int32_t GetQtde_decimais_qtde();
    void SetQtde_decimais_qtde(std::int32_t valor);
    std::int32_t GetQtde_decimais_valorunit();
    void SetQtde_decimais_valorunit(std::int32_t valor);
    std::int32_t GetPrazo_entrega();
    void SetPrazo_entrega(std::int32_t valor);
    double GetNunid_trans();
    void SetNunid_trans(double valor);
    std::int32_t GetNum_it_ped_cpr();
    std::string GetNum_ped_cpr();

private:
    void Montar();
    void SeguirItem();
    std::unique_ptr<TGravadorTabela> gravador_;
    std::unique_ptr<TProdutos> produtos_;
};

}  // namespace brevanto
