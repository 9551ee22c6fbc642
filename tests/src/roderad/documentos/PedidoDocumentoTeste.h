/*
 * Supplies order data in two separate forms: a fake IPedido whose public fields a test sets and
 * the getters hand back, and rows written to the test database. The two are not linked, so an id
 * put into the fake finds a row only if it matches one inserted here, such as customer 7 or 8 or
 * address 900. The rows are prepared once per suite, on top of those of PessoasTest, so tests of
 * one suite share them and should undo their own changes. Encoded pictures are built in memory,
 * without a file.
 */
#pragma once
// An order view held in memory for the document tests, and the database the
// documents read (company, customers, payment methods, footer pictures).
#include <optional>
#include <string>
#include <vector>

#include "roderad/pedido/uPedidoIntf.h"
#include "rtl/DateTime.h"
#include "src/brevanto/PessoasTeste.h"

#include <QBuffer>
#include <QImage>

namespace roderad::test {

// Totals are plain fields, not sums over the items: adding an item of 2 × 30 leaves
// GetValorPedido, GetValorBruto and GetSubtotal at 100 until the test changes valorPedido.
class TPedidoMemoria : public IPedido {
public:
    std::vector<TLinha<TItemPedidoLinha>> itens;
    std::vector<TLinha<TParcelaPedido>> cheques;
    std::int32_t id = 0, numero = 123, volume = 2, validade = 15;
    // A fixed date keeps the text of a document the same whatever day the tests run.
    std::optional<rtl::TDateTime> emissao = rtl::EncodeDate(2026, 3, 10);
    std::optional<std::int32_t> clienteId, enderecoEntregaId;
    std::string nomeCliente = "CLIENTE DIGITADO", vendedor = "ANA", observacao, formaPgto = "A VISTA",
                codigoForma = "01", condicoes, flag, tipo = "V";
    // The defaults agree with each other: 100 less the discount of 5 gives the net 95. The item
    // discounts of 1.5 are a separate figure and do not enter it.
    double valorPedido = 100, valorLiquido = 95, valorEntrada = 10, desconto = 5, descontoItens = 1.5, acrescimo = 0,
           credito = 0, frete = 0, ipi = 0, pesoBruto = 1.5, pesoLiq = 1.25;

    // Adds an item of that status; the item total is qtde × unit price.
    TItemPedidoLinha& Item(int itemId, const std::string& produto, const std::string& descricao, double qtde,
                           double unit, const std::string& status = "E") {
        TLinha<TItemPedidoLinha> l;
        l.atual.ITEM_ID = itemId;
        l.atual.PRODUTO_ID = produto;
        l.atual.DESCR_SERVICO = descricao;
        l.atual.QTDE = qtde;
        l.atual.VALORUNIT = unit;
        l.atual.STATUS = status;
        l.atual.AUNIDADE = "UN";
        l.estado = TEstadoLinha::Inalterada;
        itens.push_back(l);
        // The reference points into the vector, so the next call may reallocate and leave it
        // dangling. Finish adjusting the returned item before adding another.
        return itens.back().atual;
    }
    // Unlike Item, this leaves the row's estado at its initial value and does not touch
    // valorEntrada or the totals.
    void Parcela(rtl::TDateTime data, double valor) {
        TLinha<TParcelaPedido> l;
        l.atual.DATA = data;
        l.atual.VALOR = valor;
        cheques.push_back(l);
    }

    const TClientePedido* GetClientes() override { return nullptr; }
    bool GetImprimindo() override { return true; }
    const TFormaPgtoPedido* GetFormasPgto() override { return nullptr; }
    const std::vector<TLinha<TItemPedidoLinha>>& GetItems() override { return itens; }
    const std::vector<TLinha<TParcelaPedido>>& GetCheques() override { return cheques; }
    std::int32_t GetId() override { return id; }
    std::int32_t GetNumero() override { return numero; }
    std::optional<rtl::TDateTime> GetDataEmissao() override { return emissao; }
    std::string GetNomeCliente() override { return nomeCliente; }
    std::string GetNomeVendedor() override { return vendedor; }
    std::string GetObservacao() override { return observacao; }
    double GetValorBruto() override { return valorPedido; }
    double GetValorLiquido() override { return valorLiquido; }
    double GetValorEntrada() override { return valorEntrada; }
    std::string GetStatus() override { return "A"; }
    std::optional<std::int32_t> GetTransportadorId() override { return std::nullopt; }
    std::string GetNomeTransportador() override { return {}; }
    std::string GetDescricaoFormaPgto() override { return formaPgto; }
    std::vector<std::string> GetResumoCheques(int) override { return {}; }
    int GetQtdeItens() override { return static_cast<int>(itens.size()); }
    int GetQtdeItensEmitidos() override {
        int n = 0;
        for (const auto& l : itens) n += l.atual.STATUS == "E";
        return n;
    }
    // Any status other than "E" counts as cancelled: items "E", "E" and "C" give 2 issued and 1
    // cancelled.
    int GetQtdeItensCancelados() override { return GetQtdeItens() - GetQtdeItensEmitidos(); }
    double GetValorDesconto() override { return desconto; }
    double GetTotalDescontoItens() override { return descontoItens; }
    double GetTotalAcrescimoItens() override { return 0; }
    double GetValorPedido() override { return valorPedido; }
    double GetAcrescimo() override { return acrescimo; }
    double GetCreditoDisponivel() override { return credito; }
    double GetValorFrete() override { return frete; }
    double GetValorIPI() override { return ipi; }
    double GetSubtotal() override { return valorPedido; }
    double GetPesoBruto() override { return pesoBruto; }
    double GetPesoLiquido() override { return pesoLiq; }
    std::int32_t GetVolume() override { return volume; }
    std::optional<std::int32_t> GetClienteId() override { return clienteId; }
    std::string GetCodigoFormaPgto() override { return codigoForma; }
    std::optional<std::int32_t> GetVendedorId() override { return std::nullopt; }
    std::int32_t GetValidade() override { return validade; }
    std::string GetCondicoesComercializacao() override { return condicoes; }
    std::string GetFlagImpressao() override { return flag; }
    std::string GetTipo() override { return tipo; }
    std::optional<std::int32_t> GetEnderecoEntregaId() override { return enderecoEntregaId; }
    // VR_DESCONTO is taken off the whole line, not each unit: 3 × 10 with a discount of 2 gives
    // 28.
    double GetValorLiquidoItem(const TItemPedidoLinha& item) override {
        return item.QTDE * item.VALORUNIT - item.VR_DESCONTO;
    }
    // Changes the code alone; GetDescricaoFormaPgto keeps returning the text in formaPgto.
    void SetFormaPgto(const std::string& codigo) override { codigoForma = codigo; }
};

// A picture of that size in the format ("PNG", "BMP", "JPEG").
inline std::string Imagem(int largura, int altura, const char* formato = "PNG") {
    QImage img(largura, altura, QImage::Format_RGB32);
    // A QImage created by size has uninitialised pixels, so the fill makes its content defined.
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, formato);
    // The length is passed because picture bytes contain zeros, at which a plain C string would
    // end.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The suite's database: company 01 with its data, two customers, a payment
// method and a delivery address.
class DocumentosTest : public brevanto::teste::PessoasTest {
public:
    static void PrepararDocumentos() {
        PrepararPessoas();
        // An update without a matching row changes nothing, so company 01 must already exist when
        // this runs.
        ExecutarFora(
            "update CADEMP set ANOMEFANTASIA = 'LOJA FANTASIA', ACGC = '12345678000195', ACGF = '0612345', "
            "AENDERECO = 'RUA DAS FLORES', NNUMERO = 120, ABAIRRO = 'CENTRO', AFONE = '8533334444', "
            "ACEP = '60000000' where ACODEMP = '01'");
        ExecutarFora("insert into TABPARAM (ACODEMPRESA) values ('01')");
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, ACGC, ACGF, ACPF, "
            "IND_IE, AENDERECO, NNUMERO, ABAIRRO, ACIDADE, AUF, ACEP, AFONE, APONTO_REFERENCIA) values "
            "(7, '01', 'EMPRESA CLIENTE LTDA', 'J', 'C', '11222333000181', '998877', '12345678909', '1', "
            "'AV BRASIL', 50, 'ALDEOTA', 'FORTALEZA', 'CE', '60100000', '8599990000', 'PERTO DA PRACA')");
        // The sparse customer: number 0, an empty district, and no postcode, phone or reference
        // point, against customer 7 with all of them filled.
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, ACPF, ARG, IND_IE, "
            "AENDERECO, NNUMERO, ABAIRRO, ACIDADE, AUF) values (8, '01', 'JOSE DA SILVA', 'F', 'C', "
            "'12345678909', '2002', '9', 'RUA A', 0, '', 'CAUCAIA', 'CE')");
        // Code 01 is BOLETO here but "A VISTA" in TPedidoMemoria, which shows where a printed
        // description came from.
        ExecutarFora("insert into FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS) values ('01', 'BOLETO', 1)");
        ExecutarFora(
            "insert into ENDERECOS (ID, AENDERECO, NNUMERO, ABAIRRO, ACIDADE, AUF, ACEP, APONTO_REFERENCIA) "
            "values (900, 'RUA DA ENTREGA', 0, 'MEIRELES', 'FORTALEZA', 'CE', '60200000', '')");
        ExecutarFora("delete from RODERAD_CONFIG");
        // Comes after the update of CADEMP, so the list is opened over the new company data.
        brevanto::Empresas->AbrirLista("", -1);
    }
    // A derived suite with its own SetUpTestSuite hides this one and has to call
    // PrepararDocumentos itself.
    static void SetUpTestSuite() { PrepararDocumentos(); }
};

}  // namespace roderad::test
