/*
 * Creates the people of the demo and the tables they lean on: company, cities, postal codes,
 * users, workstations, accounts, salespeople, suppliers and customers. Names, documents, addresses
 * and state registrations are worked out from the customer's code, without random numbers, so the
 * same code gives the same person in each run. GeneratePessoas sets the order: a row that others
 * look up is inserted before them, and the customers come last because they name salespeople. Rows
 * inserted with fixed codes are followed by setting the generator to the last code, so that later
 * keys do not collide.
 */
#include "demo/DemoPessoas.h"

#include <cstdio>
#include <string>

#include "db/DataSet.h"
#include "db/Firebird.h"
#include "ov_api/uInscricaoEstadual.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace dbcreate::demo {

// Goes into the ASENHA column as it stands. The two literals are joined into one string, so both
// lines must be replaced together when the password changes.
const char* const kHashSenhaAdmin =
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d303030$"
    "e4001cfb5fc407a9b516a1ff88d03244671a27121baaa6fb3eb5445e57af3bee";
const char* const kHashSenhaDemo =
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d303031$"
    "154870c6ead69adac38b73ab25215cdcb1ac55512141b10ce2866a9fc2f6a996";
const char* const kHashSenhaCaixa =
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d553032$"
    "3305cc7786c283fa17f1ebf53fb7e42318fad8fbb60e1c33a94745d530dacfa4";
// Position i belongs to the salesperson with code i + 1; the loop that inserts them reads all
// seven.
const char* const kHashSenhaVendedores[7] = {
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d563031$"
    "a0130227d57e9db0cb09094f25e9f4a895a58ba48bbba266bb869c71da3ee965",
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d563032$"
    "e80302e4cec0c4e29998b2ba13822ab89511a76b620dd624f297e14e791d8270",
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d563033$"
    "e41feda0cd22d0df0461e6c446e15ea3d10ff515cb71ddfa6859686b5761546f",
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d563034$"
    "1244a618d5861f11fc9b787aff88bd62b22e62a16fed58a339d0231a7b4e9d9c",
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d563035$"
    "cd5d40b78a5f222ec7a5488aba277446fbac50fe28198c1e7e8d1d6a7596f453",
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d563036$"
    "ad0195e8d496211ccb35f9f9e71b50ee3257ffb67312bb3de849965570b4ff05",
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d563037$"
    "5c6b3ae16b4522fda1e1a9ff5d7f95fddc825d3470131e1159ff3b49380ddf54"};

namespace {

// The order matters: a customer's name is found by position, so inserting or moving an entry
// renames existing codes.
const char* const kNomes[] = {
    "JOAO",   "MARIA",   "JOSE",    "ANA",     "FRANCISCO", "ANTONIA",  "CARLOS",  "FRANCISCA", "PAULO",    "ADRIANA",
    "PEDRO",  "JULIANA", "LUCAS",   "MARCIA",  "LUIZ",      "FERNANDA", "MARCOS",  "PATRICIA",  "RAIMUNDO", "ALINE",
    "RAFAEL", "SANDRA",  "DANIEL",  "CAMILA",  "MARCELO",   "AMANDA",   "BRUNO",   "LETICIA",   "EDUARDO",  "JESSICA",
    "FELIPE", "LUCIANA", "RODRIGO", "VANESSA", "MANOEL",    "SIMONE",   "GABRIEL", "BEATRIZ",   "TIAGO",    "RAQUEL"};
const char* const kSobrenomes[] = {
    "SILVA",     "SANTOS",    "OLIVEIRA", "SOUZA",   "RODRIGUES", "FERREIRA", "ALVES",      "PEREIRA",
    "LIMA",      "GOMES",     "COSTA",    "RIBEIRO", "MARTINS",   "CARVALHO", "ALMEIDA",    "LOPES",
    "SOARES",    "FERNANDES", "VIEIRA",   "BARBOSA", "ROCHA",     "DIAS",     "NASCIMENTO", "ANDRADE",
    "MOREIRA",   "NUNES",     "MARQUES",  "MACHADO", "MENDES",    "FREITAS",  "CARDOSO",    "RAMOS",
    "GONCALVES", "SANTANA",   "TEIXEIRA", "ARAUJO",  "MELO",      "PINTO",    "CAVALCANTE", "BEZERRA"};
// Counted from the arrays, so the name arithmetic follows when a list grows.
constexpr int kQtdNomes = sizeof kNomes / sizeof kNomes[0];
constexpr int kQtdSobrenomes = sizeof kSobrenomes / sizeof kSobrenomes[0];

// The code is text for the customer's municipality column, while the state number is an integer
// for the CIDADE table; it equals the first two digits of the code, as 23 in "2304400".
struct TCidadeDemo {
    const char* ibge;
    const char* nome;
    const char* uf;
    int ufIbge;
};
// A city is known by its position here, both in kCeps and in the customer's code modulo the count,
// so new ones belong at the end. A state without a row in kFormatosIE would leave its business
// customers with "ISENTO".
const TCidadeDemo kCidades[] = {{"2304400", "FORTALEZA", "CE", 23},      {"2303709", "CAUCAIA", "CE", 23},
                                {"2307650", "MARACANAU", "CE", 23},      {"3550308", "SAO PAULO", "SP", 35},
                                {"3304557", "RIO DE JANEIRO", "RJ", 33}, {"2611606", "RECIFE", "PE", 26},
                                {"2927408", "SALVADOR", "BA", 29},       {"3106200", "BELO HORIZONTE", "MG", 31}};
constexpr int kQtdCidades = sizeof kCidades / sizeof kCidades[0];

// The demo's postal codes, each with its street, district and city (an index
// of kCidades). Every address of the demo (the company, its branch, the
// suppliers, the customers) is one of them, so the local postal-code table
// knows each one a saved customer names; they also serve for typing new ones.
struct TCepDemo {
    // Eight digits without a hyphen, kept as text because some begin with zero.
    const char* cep;
    int tipoId;  // TIPOS_LOGRAD: 1 AVENIDA, 3 PRACA, 20 RUA
    const char* tipo;
    const char* logradouro;
    const char* bairro;
    int cidade;
};
// Each city of kCidades needs at least one entry: CepDaCidade takes a remainder by the number of
// entries found.
const TCepDemo kCeps[] = {{"60060000", 20, "RUA", "SENADOR POMPEU", "CENTRO", 0},
                          {"60325000", 1, "AVENIDA", "BEZERRA DE MENEZES", "SAO GERARDO", 0},
                          {"60160230", 1, "AVENIDA", "SANTOS DUMONT", "ALDEOTA", 0},
                          {"60165121", 1, "AVENIDA", "BEIRA MAR", "MEIRELES", 0},
                          {"61600010", 1, "AVENIDA", "DOM ALMEIDA LUSTOSA", "CENTRO", 1},
                          {"61605000", 20, "RUA", "CORONEL CORREIA", "CENTRO", 1},
                          {"61900010", 1, "AVENIDA", "PADRE JOSE HOLANDA DO VALE", "CENTRO", 2},
                          {"61939000", 1, "AVENIDA", "CONTORNO NORTE", "DISTRITO INDUSTRIAL", 2},
                          {"01310100", 1, "AVENIDA", "PAULISTA", "BELA VISTA", 3},
                          {"01001000", 3, "PRACA", "DA SE", "SE", 3},
                          {"04538132", 1, "AVENIDA", "BRIGADEIRO FARIA LIMA", "ITAIM BIBI", 3},
                          {"20040020", 1, "AVENIDA", "RIO BRANCO", "CENTRO", 4},
                          {"22021001", 1, "AVENIDA", "ATLANTICA", "COPACABANA", 4},
                          {"50050000", 20, "RUA", "DA AURORA", "BOA VISTA", 5},
                          {"51021000", 1, "AVENIDA", "BOA VIAGEM", "BOA VIAGEM", 5},
                          {"40060001", 1, "AVENIDA", "SETE DE SETEMBRO", "CENTRO", 6},
                          {"40170010", 1, "AVENIDA", "OCEANICA", "ONDINA", 6},
                          {"30130001", 1, "AVENIDA", "AFONSO PENA", "CENTRO", 7},
                          {"30140071", 20, "RUA", "DA BAHIA", "LOURDES", 7}};

// The k-th postal code of a city (cycling through the city's codes).
const TCepDemo& CepDaCidade(int cidade, std::int64_t k) {
    // The first pass counts the city's entries, the second walks to the chosen one. City 3 has
    // three entries, so k = 5 gives 5 % 3 = 2, the third of them. k must not be negative.
    int quantos = 0;
    for (const TCepDemo& c : kCeps)
        if (c.cidade == cidade) ++quantos;
    int alvo = static_cast<int>(k % quantos);
    // The countdown moves only on entries of the right city, because && skips its right side when
    // the city differs.
    for (const TCepDemo& c : kCeps)
        if (c.cidade == cidade && alvo-- == 0) return c;
    return kCeps[0];
}

// The postal code of that number (one of kCeps).
const TCepDemo& Cep(const char* numero) {
    // Compares the text, not the pointers. A number that is not listed falls back to the first
    // entry.
    for (const TCepDemo& c : kCeps)
        if (std::string(c.cep) == numero) return c;
    return kCeps[0];
}

// Joins the type word and the street name for address columns that hold both; the CEPS table
// instead keeps the type as an id next to the bare name.
std::string Logradouro(const TCepDemo& c) { return std::string(c.tipo) + " " + c.logradouro; }

// For statements run once: prepares, fills the parameters by name, executes. A name used twice in
// the SQL, such as :desconto, is given once. Rows that an insert returns cannot be read through
// it, so callers needing an id use their own statement.
void Exec(db::Database& d, db::Transaction& tx, const std::string& sql, const db::TParamValues& params = {}) {
    db::Statement st(d, tx, sql);
    for (const auto& [nome, valor] : params) st.SetParam(nome, valor);
    st.Execute();
    if (st.Active()) st.Close();
}

// Check digits of a CPF (9 base digits) or CNPJ (12 base digits).
std::string ComDigitos(std::string base, bool cnpj) {
    // The second round includes the digit added by the first, so the rounds cannot be swapped or
    // merged. For the CNPJ base 112223330002 the first sum is 104, remainder 5, digit 6; the
    // second sum is 119, remainder 9, digit 2.
    for (int rodada = 0; rodada < 2; ++rodada) {
        int soma = 0;
        const int n = static_cast<int>(base.size());
        for (int i = 0; i < n; ++i) {
            int peso;
            if (cnpj) {
                // CNPJ weights fall to 2 and start over at 9: with 12 digits they run 5, 4, 3, 2,
                // 9, 8, 7, 6, 5, 4, 3, 2. With 13 digits they start at 6.
                peso = (n - i + 1);
                if (peso > 9) peso -= 8;
            } else {
                // CPF weights fall without a restart, from 10 to 2 in the first round and from 11
                // to 2 in the second.
                peso = n + 1 - i;
            }
            soma += (base[static_cast<std::size_t>(i)] - '0') * peso;
        }
        const int resto = soma % 11;
        // Remainders 0 and 1 would give 11 and 10, which are not single digits, so they become 0.
        base += static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
    }
    return base;
}

// The layout of a state registration in each demo state: its length and the
// positions of its check digits (the second -1 when it has one).
struct TFormatoIE {
    // Also serves as the search key of InscricaoEstadualDemo, so a state has one layout here.
    const char* uf;
    int tamanho;
    // Positions count from zero: for SP, 8 and 11 are the ninth and twelfth digits.
    int dv1;
    int dv2;
};
const TFormatoIE kFormatosIE[] = {{"CE", 9, 8, -1}, {"SP", 12, 8, 11}, {"RJ", 8, 7, -1},
                                  {"PE", 9, 7, 8},  {"BA", 8, 6, 7},   {"MG", 13, 11, 12}};

}  // namespace

// Builds a number from the seed, then tries check digits until the validation routine accepts one.
// The same seed and state give the same result. An unlisted state, or a number for which no digits
// are accepted, gives "ISENTO".
std::string InscricaoEstadualDemo(std::int64_t semente, const std::string& uf) {
    for (const TFormatoIE& f : kFormatosIE) {
        if (uf != f.uf) continue;
        char numero[32];
        // Pads with zeros up to the state's length. Seed 5 for CE gives 39595 + 104729 = 144324,
        // printed as "000144324".
        std::snprintf(numero, sizeof numero, "%0*lld", f.tamanho,
                      static_cast<long long>((semente * 7919 + 104729) % 10000000000LL));
        // Keeps the last digits when the number is longer than the layout, as can happen with the
        // eight digits of RJ and BA.
        std::string ie(numero + std::string(numero).size() - static_cast<std::size_t>(f.tamanho));
        // The check digits the state's own rule accepts.
        for (int k = 0; k < (f.dv2 < 0 ? 10 : 100); ++k) {
            ie[static_cast<std::size_t>(f.dv1)] = static_cast<char>('0' + k % 10);
            if (f.dv2 >= 0) ie[static_cast<std::size_t>(f.dv2)] = static_cast<char>('0' + k / 10);
            if (core::ConsisteInscricaoEstadual(ie.c_str(), f.uf) == 0) return ie;
        }
    }
    return "ISENTO";
}

// Treats code * 7919 as a number in base 40 and uses its three lowest digits as positions in the
// lists. Code 1 gives 7919, hence first name 39, surnames 37 and 4. Since 7919 shares no factor
// with 40, up to 64000 consecutive codes get different names. The code must not be negative.
// Longer names are cut to the buffer, which is also the return value.
const char* NomeCliente(std::int64_t codigo, char* buffer, std::size_t tamanho) {
    const std::int64_t k = codigo * 7919;
    std::snprintf(buffer, tamanho, "%s %s %s", kNomes[k % kQtdNomes], kSobrenomes[(k / kQtdNomes) % kQtdSobrenomes],
                  kSobrenomes[(k / (kQtdNomes * kQtdSobrenomes)) % kQtdSobrenomes]);
    return buffer;
}

// Codes divisible by 5 get a CNPJ, the others a CPF. GerarClientes repeats this test to choose the
// column, so both must change together. The buffer needs 15 bytes for the longest document and its
// final zero.
void DocumentoCliente(std::int64_t codigo, char* buffer, std::size_t tamanho) {
    char base[32];
    std::string doc;
    if (codigo % 5 == 0) {
        // Code 10 gives the base "000000100001": eight digits of code, then branch 0001.
        std::snprintf(base, sizeof base, "%08lld0001", static_cast<long long>(codigo % 100000000));
        doc = ComDigitos(base, true);
    } else {
        // Starting at 100000000 keeps nine digits with no leading zero. Code 1 gives 100000001,
        // and the check digits make it 10000000108.
        std::snprintf(base, sizeof base, "%09lld", static_cast<long long>(100000000 + codigo % 800000000));
        doc = ComDigitos(base, false);
    }
    std::snprintf(buffer, tamanho, "%s", doc.c_str());
}

// Inserts codes from primeiroCodigo up to, but not including, primeiroCodigo + quantidade. One
// statement serves the whole range, so each parameter has to be set on each round, with null where
// it does not apply; otherwise a person would keep the documents of the business before.
void GerarClientes(db::Database& d, db::Transaction& tx, std::int64_t primeiroCodigo, std::int64_t quantidade) {
    db::Statement ins(d, tx,
                      "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ATIPO, TIPO_CADASTRO, ANOME, AAPELIDO, ACPF, "
                      "ACGC, ACGF, AENDERECO, NNUMERO, ABAIRRO, ACIDADE, AUF, ACEP, COD_MUNICIPIO, COD_PAIS, "
                      "NNUMERO2, COD_PAIS2, AFONE, AEMAIL, NLIMITECREDITO, VENDEDOR_ID, DCADASTRO, LINATIVO, "
                      "BLOQUEADO, CLASSE_ABC, IND_IE, CRT) values (:codigo, '01', :atipo, :tipo_cadastro, :nome, "
                      ":apelido, :cpf, :cgc, :cgf, :endereco, :numero, :bairro, :cidade, :uf, :cep, :municipio, "
                      "'1058', 0, '1058', :fone, :email, :limite, :vendedor, :cadastro, 'F', 'F', 'C', :ind_ie, '3')");
    char nome[128], documento[32];
    const rtl::TDateTime base = rtl::EncodeDate(2020, 1, 1);
    for (std::int64_t codigo = primeiroCodigo; codigo < primeiroCodigo + quantidade; ++codigo) {
        NomeCliente(codigo, nome, sizeof nome);
        DocumentoCliente(codigo, documento, sizeof documento);
        const bool empresa = codigo % 5 == 0;
        // Code 11 falls in city 11 % 8 = 3 and takes postal code 11 / 8 = 1, the second of that
        // city.
        const int indiceCidade = static_cast<int>(codigo % kQtdCidades);
        const TCidadeDemo& cidade = kCidades[indiceCidade];
        // The quotient is passed instead of the code: codes of one city differ by 8, so in a city
        // with two or four postal codes the code itself would pick the same one each time.
        const TCepDemo& cep = CepDaCidade(indiceCidade, codigo / kQtdCidades);
        ins.SetParam("codigo", rtl::Variant(codigo));
        ins.SetParam("atipo", rtl::Variant(empresa ? "J" : "F"));
        // Codes 7, 57, 107 and so on get "C", one in fifty.
        ins.SetParam("tipo_cadastro", rtl::Variant(codigo % 50 == 7 ? "C" : "N"));
        ins.SetParam("nome", rtl::Variant(nome));
        ins.SetParam("apelido", empresa ? rtl::Variant(std::string(nome) + " ME") : rtl::Variant::Null());
        // A person fills the CPF column and a business the CNPJ and state registration columns;
        // the unused ones are null rather than empty.
        ins.SetParam("cpf", empresa ? rtl::Variant::Null() : rtl::Variant(documento));
        ins.SetParam("cgc", empresa ? rtl::Variant(documento) : rtl::Variant::Null());
        ins.SetParam("cgf", empresa ? rtl::Variant(InscricaoEstadualDemo(codigo, cidade.uf)) : rtl::Variant::Null());
        ins.SetParam("endereco", rtl::Variant(Logradouro(cep)));
        ins.SetParam("bairro", rtl::Variant(cep.bairro));
        ins.SetParam("numero", rtl::Variant(static_cast<int>(codigo % 2000)));
        ins.SetParam("cidade", rtl::Variant(cidade.nome));
        ins.SetParam("uf", rtl::Variant(cidade.uf));
        ins.SetParam("cep", rtl::Variant(cep.cep));
        ins.SetParam("municipio", rtl::Variant(cidade.ibge));
        // The sum stays between 1000000 and 9999999, so the part after "(85)3" has seven digits.
        ins.SetParam("fone", rtl::Variant("(85)3" + std::to_string(1000000 + codigo % 9000000)));
        ins.SetParam("email", rtl::Variant("cliente" + std::to_string(codigo) + "@exemplo.com.br"));
        // Limits run from 500 to 5250 in steps of 250; code 7 gets 500 + 7 * 250 = 2250.
        ins.SetParam("limite", rtl::Variant(rtl::Currency::FromInt(500 + (codigo % 20) * 250)));
        // Each customer is served by one of the four active salespeople.
        ins.SetParam("vendedor", rtl::Variant(static_cast<int>(1 + codigo % 4)));
        // Registration dates spread over 1500 days from the base and then start over.
        ins.SetParam("cadastro", rtl::Variant::FromDate(base + static_cast<double>(codigo % 1500)));
        ins.SetParam("ind_ie", rtl::Variant(empresa ? "1" : "9"));
        ins.Execute();
    }
    // Leaves the generator at the last code inserted: 1 and 2500 give 2500. The value is set, not
    // raised, so ranges have to be added in rising order.
    Exec(d, tx, "set generator CLIENTES_IDGEN to " + std::to_string(primeiroCodigo + quantidade - 1));
}

// Uses fixed codes and plain inserts, so it expects tables that do not hold these rows yet. Only
// the number of customers depends on the scale; the other rows are the same at each one.
void GeneratePessoas(db::Database& d, db::Transaction& tx, int scale) {
    // Company and its activities.
    Exec(d, tx,
         "insert into CADEMP (ACODEMP, ARAZAOSOCIAL, ANOMEFANTASIA, SIGLA, ACGC, ACGF, IM, AENDERECO, NNUMERO, "
         "ABAIRRO, ACIDADE, AUF, ACEP, COD_MUNICIPIO, AFONE, AEMAIL, AENDERECOWEB, CRT, EQUIPARADA_INDUSTRIA) values "
         "('01', 'BREVANTO AUTO PECAS LTDA', 'BREVANTO PECAS', 'BRV', '11222333000181', '061234567', '123456', "
         "'AV. BEZERRA DE MENEZES', 1500, 'SAO GERARDO', 'FORTALEZA', 'CE', '60325000', '2304400', '(85)32001000', "
         "'contato@brevanto.com.br', 'www.brevanto.com.br', '1', 'F')");
    Exec(d, tx, "insert into CNAE (CODIGO, DESCRICAO) values ('4530703', 'Comercio varejista de pecas para veiculos')");
    Exec(d, tx,
         "insert into CNAE (CODIGO, DESCRICAO) values ('4744099', 'Comercio varejista de materiais de construcao')");
    // Links the company to whatever activities CNAE holds at this point, so it must follow the two
    // inserts. The activity 4530703 is marked as the main one.
    Exec(d, tx,
         "insert into EMPRESAS_CNAE (ACODEMP, CNAE_ID, PRINCIPAL) select '01', ID, "
         "case when CODIGO = '4530703' then 'T' else 'F' end from CNAE");

    // Cities, districts and postal codes.
    for (const TCidadeDemo& c : kCidades)
        Exec(d, tx, "insert into CIDADE (CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) values (:ibge, :nome, :uf)",
             {{"ibge", rtl::Variant(c.ibge)}, {"nome", rtl::Variant(c.nome)}, {"uf", rtl::Variant(c.ufIbge)}});
    // The same district may come up twice in a city, as "CENTRO" does in city 1. The not-exists
    // test stores it once; a second row would make the join below insert the postal code twice.
    // RDB$DATABASE has a single row and serves as the source for one insert.
    for (const TCepDemo& c : kCeps) {
        const rtl::Variant ibge(kCidades[c.cidade].ibge);
        Exec(d, tx,
             "insert into BAIRRO (BAIRRO_DESCRICAO, CIDADE_COD_IBGE) select :bairro, :ibge from RDB$DATABASE where not "
             "exists (select 1 from BAIRRO where BAIRRO_DESCRICAO = :bairro and CIDADE_COD_IBGE = :ibge)",
             {{"bairro", rtl::Variant(c.bairro)}, {"ibge", ibge}});
        // The district and city ids are assigned by the database, so they are looked up by city
        // code and district name. If the district were missing, the join would find nothing and
        // the postal code would be left out silently.
        Exec(d, tx,
             "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, CIDADE_ID, TIPO_ID) select :cep, :logradouro, "
             ":uf, b.BAIRRO_ID, c.ID, :tipo from BAIRRO b join CIDADE c on c.CIDADE_COD_IBGE = b.CIDADE_COD_IBGE "
             "where c.CIDADE_COD_IBGE = :ibge and b.BAIRRO_DESCRICAO = :bairro",
             {{"cep", rtl::Variant(c.cep)},
              {"logradouro", rtl::Variant(c.logradouro)},
              {"uf", rtl::Variant(kCidades[c.cidade].uf)},
              {"tipo", rtl::Variant(c.tipoId)},
              {"ibge", ibge},
              {"bairro", rtl::Variant(c.bairro)}});
    }

    // Users: the administrator (code 0 holds every right, the one supervisor),
    // a salesperson and a cashier (no supervisor, of the cash neither); one group.
    const char* const insUsuario =
        "insert into USUARIOS (ACODUSUARIO, ANOMEUSUARIO, ASENHA, LSUPERVISOR, LSUPERVISORDECX, ACODEMPRESA, "
        "INATIVO, PROTEGIDO, UPDATED, LVENDEDOR, TIPO, COD_VENDEDOR) values (:codigo, :nome, :senha, :sup, :supcx, "
        "'01', 'F', :protegido, 'T', :lvendedor, :tipo, :vendedor)";
    // A null senha and a vendedor of 0 stand for no value; the loop below turns both into null in
    // the table.
    struct TUsuarioDemo {
        int codigo;
        const char* nome;
        const char* senha;
        const char* sup;
        const char* supcx;
        const char* protegido;
        const char* lvendedor;
        const char* tipo;
        int vendedor;
    };
    // The codes are used again below: 1 and 100 in USUARIOS_GRUPOS, 100 and 2 in the rights. A
    // changed code must be changed there too.
    const TUsuarioDemo usuarios[] = {{0, "ADMINISTRADOR", kHashSenhaAdmin, "T", "T", "T", "F", "U", 0},
                                     {1, "VENDEDOR", kHashSenhaDemo, "F", "F", "F", "T", "U", 1},
                                     {2, "CAIXA", kHashSenhaCaixa, "F", "F", "F", "F", "U", 0},
                                     {100, "VENDAS", nullptr, "F", "F", "T", "F", "G", 0}};
    for (const TUsuarioDemo& u : usuarios)
        Exec(d, tx, insUsuario,
             {{"codigo", rtl::Variant(u.codigo)},
              {"nome", rtl::Variant(u.nome)},
              {"senha", u.senha ? rtl::Variant(u.senha) : rtl::Variant::Null()},
              {"sup", rtl::Variant(u.sup)},
              {"supcx", rtl::Variant(u.supcx)},
              {"protegido", rtl::Variant(u.protegido)},
              {"lvendedor", rtl::Variant(u.lvendedor)},
              {"tipo", rtl::Variant(u.tipo)},
              {"vendedor", u.vendedor ? rtl::Variant(u.vendedor) : rtl::Variant::Null()}});
    // Moves past the group's code 100, so the next user gets 101.
    Exec(d, tx, "set generator USUARIOS_IDGEN to 100");
    // Ties user 1 to group 100. The salesperson has no rights rows of its own here; the rows of
    // that area are written for the group.
    Exec(d, tx, "insert into USUARIOS_GRUPOS (USUARIO_ID, GRUPO_ID) values (1, 100)");
    // The salespeople open their own DAVs (the list without the right to see
    // every order shows a salesperson his own; viewing a DAV is the right to
    // open one from the list).
    for (const char* chave : {"P_FAZER_DAV", "P_ABRIR_DAV", "P_VISUAL_DAV", "P_FAZER_ORC", "P_FAZER_PV", "P_CONS_CLIE",
                              "P_CONS_PROD", "CLIENTES"})
        Exec(d, tx,
             "insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR, LINCLUIR, LGRAVAR, LCONSULTAR, LIMPRIMIR) "
             "values (100, :chave, 'T', 'T', 'T', 'T', 'T')",
             {{"chave", rtl::Variant(chave)}});
    // The cashier opens the DAVs of every salesperson.
    for (const char* chave :
         {"ABRIRCAIXA", "FECHARCAIXA", "P_ABRIR_DAV", "P_VISUAL_DAV", "PED_OUTROS_VEND", "VER_FONECEL_CLI"})
        Exec(d, tx,
             "insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR, LCONSULTAR) values (2, :chave, 'T', 'T')",
             {{"chave", rtl::Variant(chave)}});

    // Workstations.
    Exec(d, tx,
         "insert into ESTACOES (ID, ACODEMPRESA, COMPUTER_NAME, NOME_DESC, SETOR_ID, STATUS) "
         "values (1, '01', 'BALCAO01', 'BALCAO 1', 1, 'A')");
    // Both stations belong to sector 1 and have fixed ids.
    Exec(d, tx,
         "insert into ESTACOES (ID, ACODEMPRESA, COMPUTER_NAME, NOME_DESC, SETOR_ID, STATUS) "
         "values (2, '01', 'CAIXA01', 'CAIXA 1', 1, 'A')");

    // Chart of accounts (mother accounts of customers and suppliers) and the salespeople's group account.
    Exec(d, tx,
         "insert into CONTAS_CONTABEIS (CODIGO, NOME, TIPO, CLASSIFICACAO, CODIGO_CICC, SISTEMA) "
         "values ('1', 'ATIVO', 'D', 'S', '1', 'T')");
    // Takes the mother account's id from the row with code '1', so that row must be there first;
    // without it the select is empty and nothing is inserted.
    Exec(d, tx,
         "insert into CONTAS_CONTABEIS (CODIGO, NOME, TIPO, CLASSIFICACAO, CODIGO_CICC, SISTEMA, CONTA_MAE_ID) "
         "select '1.1.02', 'CLIENTES', 'D', 'S', '1.1.02', 'T', ROW_ID from CONTAS_CONTABEIS where CODIGO = '1'");
    Exec(d, tx,
         "insert into CONTAS_CONTABEIS (CODIGO, NOME, TIPO, CLASSIFICACAO, CODIGO_CICC, SISTEMA) "
         "values ('2', 'PASSIVO', 'C', 'S', '2', 'T')");
    // The same lookup on the liabilities side, through the account with code '2'.
    Exec(d, tx,
         "insert into CONTAS_CONTABEIS (CODIGO, NOME, TIPO, CLASSIFICACAO, CODIGO_CICC, SISTEMA, CONTA_MAE_ID) "
         "select '2.1.01', 'FORNECEDORES', 'C', 'S', '2.1.01', 'T', ROW_ID from CONTAS_CONTABEIS where CODIGO = '2'");
    // The salespeople's accounts below find this row by its name and type 'G', so both texts must
    // agree with that query.
    Exec(d, tx,
         "insert into CONTAS (NOME, NUMERO, TIPO, ACODEMPRESA, DATACRIACAO) "
         "values ('VENDEDORES', 'G1', 'G', '01', current_timestamp)");

    // Salespeople (1..5, the fifth inactive) and brokers (6..7), each with an
    // account; the nickname is the name the order screens and lists show.
    struct TVendedorDemo {
        const char* nome;
        const char* apelido;
    };
    // The position gives the code: the first five are salespeople, the last two brokers. The
    // loop's 7, the passwords array and the generator value below have to follow when the list
    // changes.
    const TVendedorDemo vendedores[] = {{"CARLOS EDUARDO LIMA", "CARLOS"},  {"MARIA APARECIDA COSTA", "MARIA"},
                                        {"PAULO ROBERTO ALVES", "PAULO"},   {"ANA PAULA MENDES", "ANA"},
                                        {"JOSE CARLOS NUNES", "JOSE"},      {"ROBERTO SILVA CORRETOR", "ROBERTO"},
                                        {"LUCIA HELENA CORRETORA", "LUCIA"}};
    for (int i = 0; i < 7; ++i) {
        const int codigo = i + 1;
        // A statement of its own instead of Exec, because the new account's id has to be read
        // back. The select copies the group account's id into GRUPO_ID, and the insert counts on
        // it finding exactly one row.
        db::Statement conta(d, tx,
                            "insert into CONTAS (NOME, NUMERO, TIPO, ACODEMPRESA, DATACRIACAO, GRUPO_ID) "
                            "select :nome, :numero, 'C', '01', current_timestamp, ID from CONTAS where NOME = "
                            "'VENDEDORES' and TIPO = 'G' returning ID");
        conta.SetParam("nome", rtl::Variant(vendedores[i].nome));
        conta.SetParam("numero", rtl::Variant(std::to_string(codigo)));
        conta.Execute();
        // Kept for the salesperson's CONTA_ID, which is why the account is created before the
        // salesperson.
        const rtl::Variant contaId = conta.Value(0);
        // One rate fills both commission columns: 2.5 for codes 1 to 5 and 1.0 for the brokers.
        // Only code 5 is inactive, so the customers' codes 1 to 4 name active salespeople.
        Exec(d, tx,
             "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, AAPELIDO, ATIPO, NCOMISSAO, "
             "NCOMISSAO_PRAZO, FREQ_PGTO_FATURA, CONTA_ID, ASENHA, INATIVO, ACODEMPRESA, DCADASTRO) values (:codigo, "
             ":tipo, :nome, :apelido, 'F', :comissao, :comissao, 'I', :conta, :senha, :inativo, '01', current_date)",
             {{"codigo", rtl::Variant(codigo)},
              {"tipo", rtl::Variant(codigo <= 5 ? "V" : "C")},
              {"nome", rtl::Variant(vendedores[i].nome)},
              {"apelido", rtl::Variant(vendedores[i].apelido)},
              {"comissao", rtl::Variant(codigo <= 5 ? 2.5 : 1.0)},
              {"conta", contaId},
              {"senha", rtl::Variant(kHashSenhaVendedores[i])},
              {"inativo", rtl::Variant(codigo == 5 ? "T" : "F")}});
    }
    // Matches the highest code of the loop above.
    Exec(d, tx, "set generator VENDEDORES_IDGEN to 7");

    // Suppliers, a representative and carriers.
    struct TFornecedorDemo {
        const char* tipo;
        const char* nome;
        const char* cnpj;
    };
    const TFornecedorDemo fornecedores[] = {{"F", "DISTRIBUIDORA NORDESTE PECAS LTDA", "12345678000195"},
                                            {"F", "AUTO PARTS BRASIL SA", "23456789000110"},
                                            {"F", "FERRAGENS CEARA LTDA", "34567890000120"},
                                            {"B", "FABRICA DE FILTROS SA", "45678901000130"},
                                            {"R", "REPRESENTACOES SILVA", "56789012000140"},
                                            {"T", "TRANSPORTADORA RAPIDA LTDA", "67890123000150"},
                                            {"T", "EXPRESSO SERTAO", "78901234000160"}};
    int codigoFornecedor = 0;
    // Codes follow the order of the list. The addresses come from city 0, whose four postal codes
    // are shared in turn: supplier 1 takes the second entry, supplier 4 the first. The three calls
    // with the same arguments return the same entry, so street, district and code agree. The trade
    // name is the first 30 characters of the full name.
    for (const TFornecedorDemo& f : fornecedores) {
        ++codigoFornecedor;
        Exec(d, tx,
             "insert into FORNECEDOR (ACODFORNECEDOR, ATIPOCADASTRO, ATIPO, ARAZAOSOCIAL, AFANTASIA, ACGC, AUF, "
             "ACIDADE, AENDERECO, NNUMERO, ABAIRRO, ACEP, COD_MUNICIPIO, COD_PAIS, IND_IE, ACODEMPRESA, DCADASTRO, "
             "PRZ_ENTRG, DIAS_ATUALIZACAO_PRECOS, LINATIVO) values (:codigo, :tipo, 'J', :nome, :fantasia, :cnpj, "
             "'CE', 'FORTALEZA', :endereco, :numero, :bairro, :cep, '2304400', '1058', '9', '01', current_date, 1, "
             ":dias, 'F')",
             {{"codigo", rtl::Variant(codigoFornecedor)},
              {"endereco", rtl::Variant(Logradouro(CepDaCidade(0, codigoFornecedor)))},
              {"numero", rtl::Variant(100 * codigoFornecedor)},
              {"bairro", rtl::Variant(CepDaCidade(0, codigoFornecedor).bairro)},
              {"cep", rtl::Variant(CepDaCidade(0, codigoFornecedor).cep)},
              {"tipo", rtl::Variant(f.tipo)},
              {"nome", rtl::Variant(f.nome)},
              {"fantasia", rtl::Variant(std::string(f.nome).substr(0, 30))},
              {"cnpj", rtl::Variant(f.cnpj)},
              {"dias", rtl::Variant(codigoFornecedor * 10)}});
    }
    // The counter holds the last code given, so the generator follows when a supplier is added to
    // the list.
    Exec(d, tx, "set generator FORNECEDORES_IDGEN to " + std::to_string(codigoFornecedor));

    // Product classes, fiscal document types, customer groups and payment profiles.
    const char* const classes[] = {"MOTOR", "SUSPENSAO", "FREIOS", "ELETRICA", "FERRAMENTAS", "ACESSORIOS"};
    int codigoClasse = 0;
    // The code is raised in the first parameter and read in the last. Braced lists are evaluated
    // from left to right, so class 1 gets a discount of 6 and class 6 gets 11; moving the entries
    // would change the figures.
    for (const char* c : classes)
        Exec(d, tx,
             "insert into CLASSES (ACODCLASSE, ACODEMPRESA, ADESCRICAO, NCOMISSAO_VEND, NDESCONTO_MAX, "
             "NDESCONTO_MAX_AP) values (:codigo, '01', :descricao, 2, :desconto, :desconto)",
             {{"codigo", rtl::Variant(++codigoClasse)},
              {"descricao", rtl::Variant(c)},
              {"desconto", rtl::Variant(5.0 + codigoClasse)}});
    Exec(d, tx, "set generator CLASSESIDGEN to " + std::to_string(codigoClasse));
    Exec(d, tx,
         "insert into TIPOS_NOTA (ID, ADESCRICAO, ATIPO, LBAIXA_ESTOQUE) values (1, 'VENDA DE MERCADORIA', '01', 'T')");
    Exec(d, tx, "insert into TIPOS_NOTA (ID, ADESCRICAO, ATIPO) values (2, 'COMPRA PARA REVENDA', '02')");
    Exec(d, tx, "insert into TIPOS_NOTA (ID, ADESCRICAO, ATIPO) values (3, 'VENDA A CONSUMIDOR', '01')");
    // The ids above are written by hand, so the generator has to be moved to the highest of them.
    Exec(d, tx, "set generator TIPOS_NOTA_IDGEN to 3");
    Exec(d, tx, "insert into GRUPOS_CLIENTES (DESCRICAO, ACODEMPRESA) values ('VAREJO', '01')");
    Exec(d, tx, "insert into GRUPOS_CLIENTES (DESCRICAO, ACODEMPRESA) values ('OFICINAS', '01')");
    Exec(d, tx, "insert into PERFIS_PGTO (DESCRICAO) values ('A VISTA')");
    Exec(d, tx, "insert into PERFIS_PGTO (DESCRICAO) values ('30/60/90')");

    // Customers.
    const std::int64_t clientes = 2500LL * (scale < 1 ? 1 : scale);
    // At scale 1 these are codes 1 to 2500; a scale below 1 counts as 1.
    GerarClientes(d, tx, 1, clientes);
    // Must follow the other customers: it takes the next code, 2501 at scale 1, and moves the
    // generator one further. In the other order GerarClientes would set it back.
    GerarClienteFilial(d, tx, clientes + 1);
}

// Adds one customer with fixed data and the given code, which must be free. Its registration
// number is worked out from that code, so it changes with the scale.
void GerarClienteFilial(db::Database& d, db::Transaction& tx, std::int64_t codigo) {
    // The company's branch: same CNPJ base (11222333), branch 0002.
    const TCepDemo& cep = Cep("61600010");
    // City name, state and municipality code are written out in the SQL, while street, district
    // and postal code come from the entry looked up above; a different entry has to lie in the
    // same city. ComDigitos completes the CNPJ to 11222333000262.
    Exec(d, tx,
         "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ATIPO, TIPO_CADASTRO, ANOME, AAPELIDO, ACGC, ACGF, AENDERECO, "
         "NNUMERO, ABAIRRO, ACIDADE, AUF, ACEP, COD_MUNICIPIO, COD_PAIS, NNUMERO2, COD_PAIS2, AFONE, AEMAIL, "
         "NLIMITECREDITO, VENDEDOR_ID, DCADASTRO, LINATIVO, BLOQUEADO, CLASSE_ABC, IND_IE, CRT) values (:codigo, '01', "
         "'J', 'N', 'BREVANTO AUTO PECAS LTDA', 'BREVANTO PECAS - FILIAL CAUCAIA', :cnpj, :cgf, :endereco, "
         "410, :bairro, 'CAUCAIA', 'CE', :cep, '2303709', '1058', 0, '1058', "
         "'(85)32001001', 'filial@brevanto.com.br', 0, 1, '2020-01-01', 'F', 'F', 'A', '1', '1')",
         {{"codigo", rtl::Variant(codigo)},
          {"cnpj", rtl::Variant(ComDigitos("112223330002", true))},
          {"cgf", rtl::Variant(InscricaoEstadualDemo(codigo, "CE"))},
          {"endereco", rtl::Variant(Logradouro(cep))},
          {"bairro", rtl::Variant(cep.bairro)},
          {"cep", rtl::Variant(cep.cep)}});
    // Set to the branch's code, so the next customer keyed in gets the one after it.
    Exec(d, tx, "set generator CLIENTES_IDGEN to " + std::to_string(codigo));
}

}  // namespace dbcreate::demo
