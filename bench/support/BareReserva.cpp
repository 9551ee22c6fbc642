/*
 * Reserves one unit of stock for each product code of an order, using five statements prepared
 * once. The connection must be attached and Begin() called before construction, because the
 * statements are prepared and run in its transaction. Itens supplies the codes that Reservar
 * takes. Nothing here commits, so the changes last only if the owner of the connection commits
 * them.
 */
#include "BareReserva.h"

#include <stdexcept>

namespace benchsupport {

BareReserva::BareReserva(BareConnection& bare)
    : b(bare),
      itens(b,
            "select i.produto_id acodproduto, p.acodempresa, i.qtde quant, i.status from itemspedido i "
            "inner join pedidos p on (i.pedido_id = p.id) inner join produtos prd on (i.produto_id = "
            "prd.acodproduto) where (p.id = ?) and (p.lfaturado = 'F') and (prd.tipoproduto not in "
            "('2','3')) and (p.status in ('A','P','S','O','F','R','U','B'))"),
      pe(b,
         "update produtos_estoque set nestoqatual = nestoqatual - ?, nestoqreserv = nestoqreserv + ? where "
         "(acodempresa = ?) and (acodproduto = ?) and (setor_id = ?) and (nestoqatual >= ?)"),
      pr(b,
         "update produtos set nestoqatual = nestoqatual - ?, nestoqreserv = nestoqreserv + ? where "
         "(acodempresa = ?) and (acodproduto = ?) and (nestoqatual >= ?)"),
      up(b,
         "update estoq_reserv set quant = quant + ? where (acodempresa = ?) and (acodproduto = ?) and "
         "(pedido_id = ?)"),
      ins(b,
          "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) select ?, ?, "
          "p.estacao_id, ?, p.id from pedidos p where p.id = ?") {}

// Column 0 is read as a varying text: a two-byte length, then the bytes. Each code is copied
// because the next fetch overwrites the buffer. A product on two items appears twice, and Reservar
// then takes two units.
std::vector<std::string> BareReserva::Itens(int pedido) {
    itens.Numero(0, pedido);
    std::vector<std::string> codigos;
    const unsigned off = itens.out->getOffset(&b.st, 0);
    itens.Consultar([&](const unsigned char* linha) {
        unsigned short n;
        std::memcpy(&n, linha + off, 2);
        codigos.emplace_back(reinterpret_cast<const char*>(linha + off + 2), n);
    });
    return codigos;
}

void BareReserva::Reservar(int pedido, const std::vector<std::string>& codigos) {
    for (const std::string& c : codigos) {
        // Each "?" is its own parameter, so the quantity is bound three times: to subtract, to add
        // and as the minimum stock.
        pe.Numero(0, 1);
        pe.Numero(1, 1);
        pe.Texto(2, "01");
        pe.Texto(3, c);
        pe.Numero(4, 1);
        pe.Numero(5, 1);
        // With too little stock the condition matches no row and the count is 0. The throw leaves
        // earlier products' updates pending in the transaction.
        if (pe.ExecutarContando() != 1) throw std::runtime_error("bare reservation refused");
        pr.Numero(0, 1);
        pr.Numero(1, 1);
        pr.Texto(2, "01");
        pr.Texto(3, c);
        pr.Numero(4, 1);
        pr.Executar();
        up.Numero(0, 1);
        up.Texto(1, "01");
        up.Texto(2, c);
        up.Numero(3, pedido);
        // Zero rows changed means no reservation exists yet for this order and product. The first
        // call inserts quant 1; a repeat finds that row and raises it to 2.
        if (up.ExecutarContando() == 0) {
            ins.Texto(0, "01");
            ins.Texto(1, c);
            ins.Numero(2, 1);
            ins.Numero(3, pedido);
            ins.Executar();
        }
    }
}

}  // namespace benchsupport
