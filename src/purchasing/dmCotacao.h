#pragma once
// TCotacao: purchase quotations (COTACAO, with its lines COTACAO_ITENS and the
// suppliers asked for each line, COTACAO_FORN). This unit holds the queries
// the automatic quotation and the candidate suppliers rest on; each runs in
// the transaction it is given (null: the process-wide connection's default
// transaction) and commits nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace db {
class Transaction;
}

namespace brevanto {

class TCotacao {
public:
    // Number of an open ("A" or "E") quotation of the current company, the
    // lowest first; 0 when there is none.
    static std::int32_t ObterCotacaoAberta(db::Transaction* transacao = nullptr);
    // A line of the product exists in an open quotation.
    static bool ProdutoEmCotacaoAberta(const std::string& codigoProduto, db::Transaction* transacao = nullptr);
    // Sum of the quantities of the product's open approved purchase requests (0: none).
    static double QtdeSolicitacoesAprovadas(const std::string& codigoProduto);

    // The statement of the candidate suppliers of a product under a rule
    // (1 to 7; "" for any other rule). Its one parameter is :acodproduto.
    static std::string SQLFornecedoresAutomaticos(std::int32_t regra);
    // The candidate suppliers of a product under the rule, in the order the
    // statement gives them, each once; none for rule 0 or a blank code. Only
    // suppliers with a CNPJ and an e-mail are candidates.
    static std::vector<std::int32_t> FornecedoresAutomaticos(const std::string& codigoProduto, std::int32_t regra,
                                                             db::Transaction* transacao = nullptr);
};

}  // namespace brevanto
