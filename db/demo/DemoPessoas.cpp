#include "demo/DemoPessoas.h"

#include <cstdio>
#include <string>

#include "db/DataSet.h"
#include "db/Firebird.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace dbcreate::demo {

const char* const kHashSenhaAdmin =
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d303030$"
    "e4001cfb5fc407a9b516a1ff88d03244671a27121baaa6fb3eb5445e57af3bee";
const char* const kHashSenhaDemo =
    "pbkdf2-sha256$120000$42726576616e746f44656d6f2d303031$"
    "154870c6ead69adac38b73ab25215cdcb1ac55512141b10ce2866a9fc2f6a996";

namespace {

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
constexpr int kQtdNomes = sizeof kNomes / sizeof kNomes[0];
constexpr int kQtdSobrenomes = sizeof kSobrenomes / sizeof kSobrenomes[0];

struct TCidadeDemo {
    const char* ibge;
    const char* nome;
    const char* uf;
    int ufIbge;
    const char* cep;
};
const TCidadeDemo kCidades[] = {
    {"2304400", "FORTALEZA", "CE", 23, "60"},      {"2303709", "CAUCAIA", "CE", 23, "61"},
    {"2307650", "MARACANAU", "CE", 23, "61"},      {"3550308", "SAO PAULO", "SP", 35, "01"},
    {"3304557", "RIO DE JANEIRO", "RJ", 33, "20"}, {"2611606", "RECIFE", "PE", 26, "50"},
    {"2927408", "SALVADOR", "BA", 29, "40"},       {"3106200", "BELO HORIZONTE", "MG", 31, "30"}};

void Exec(db::Database& d, db::Transaction& tx, const std::string& sql, const db::TParamValues& params = {}) {
    db::Statement st(d, tx, sql);
    for (const auto& [nome, valor] : params) st.SetParam(nome, valor);
    st.Execute();
    if (st.Active()) st.Close();
}

// Check digits of a CPF (9 base digits) or CNPJ (12 base digits).
std::string ComDigitos(std::string base, bool cnpj) {
    for (int rodada = 0; rodada < 2; ++rodada) {
        int soma = 0;
        const int n = static_cast<int>(base.size());
        for (int i = 0; i < n; ++i) {
            int peso;
            if (cnpj) {
                peso = (n - i + 1);
                if (peso > 9) peso -= 8;
            } else {
                peso = n + 1 - i;
            }
            soma += (base[static_cast<std::size_t>(i)] - '0') * peso;
        }
        const int resto = soma % 11;
        base += static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
    }
    return base;
}

}  // namespace

const char* NomeCliente(std::int64_t codigo, char* buffer, std::size_t tamanho) {
    const std::int64_t k = codigo * 7919;
    std::snprintf(buffer, tamanho, "%s %s %s", kNomes[k % kQtdNomes], kSobrenomes[(k / kQtdNomes) % kQtdSobrenomes],
                  kSobrenomes[(k / (kQtdNomes * kQtdSobrenomes)) % kQtdSobrenomes]);
    return buffer;
}

void DocumentoCliente(std::int64_t codigo, char* buffer, std::size_t tamanho) {
    char base[32];
    std::string doc;
    if (codigo % 5 == 0) {
        std::snprintf(base, sizeof base, "%08lld0001", static_cast<long long>(codigo % 100000000));
        doc = ComDigitos(base, true);
    } else {
        std::snprintf(base, sizeof base, "%09lld", static_cast<long long>(100000000 + codigo % 800000000));
        doc = ComDigitos(base, false);
    }
    std::snprintf(buffer, tamanho, "%s", doc.c_str());
}

void GerarClientes(db::Database& d, db::Transaction& tx, std::int64_t primeiroCodigo, std::int64_t quantidade) {
    db::Statement ins(d, tx,
                      "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ATIPO, TIPO_CADASTRO, ANOME, AAPELIDO, ACPF, "
                      "ACGC, ACGF, AENDERECO, NNUMERO, ABAIRRO, ACIDADE, AUF, ACEP, COD_MUNICIPIO, COD_PAIS, "
                      "NNUMERO2, COD_PAIS2, AFONE, AEMAIL, NLIMITECREDITO, VENDEDOR_ID, DCADASTRO, LINATIVO, "
                      "BLOQUEADO, CLASSE_ABC, IND_IE, CRT) values (:codigo, '01', :atipo, :tipo_cadastro, :nome, "
                      ":apelido, :cpf, :cgc, :cgf, :endereco, :numero, 'CENTRO', :cidade, :uf, :cep, :municipio, "
                      "'1058', 0, '1058', :fone, :email, :limite, :vendedor, :cadastro, 'F', 'F', 'C', :ind_ie, '3')");
    char nome[128], documento[32];
    const rtl::TDateTime base = rtl::EncodeDate(2020, 1, 1);
    for (std::int64_t codigo = primeiroCodigo; codigo < primeiroCodigo + quantidade; ++codigo) {
        NomeCliente(codigo, nome, sizeof nome);
        DocumentoCliente(codigo, documento, sizeof documento);
        const bool empresa = codigo % 5 == 0;
        const TCidadeDemo& cidade = kCidades[codigo % (sizeof kCidades / sizeof kCidades[0])];
        ins.SetParam("codigo", rtl::Variant(codigo));
        ins.SetParam("atipo", rtl::Variant(empresa ? "J" : "F"));
        ins.SetParam("tipo_cadastro", rtl::Variant(codigo % 50 == 7 ? "C" : "N"));
        ins.SetParam("nome", rtl::Variant(nome));
        ins.SetParam("apelido", empresa ? rtl::Variant(std::string(nome) + " ME") : rtl::Variant::Null());
        ins.SetParam("cpf", empresa ? rtl::Variant::Null() : rtl::Variant(documento));
        ins.SetParam("cgc", empresa ? rtl::Variant(documento) : rtl::Variant::Null());
        ins.SetParam("cgf", empresa ? rtl::Variant(std::to_string(60000000 + codigo % 1000000)) : rtl::Variant::Null());
        ins.SetParam("endereco", rtl::Variant("RUA " + std::string(kSobrenomes[codigo % kQtdSobrenomes])));
        ins.SetParam("numero", rtl::Variant(static_cast<int>(codigo % 2000)));
        ins.SetParam("cidade", rtl::Variant(cidade.nome));
        ins.SetParam("uf", rtl::Variant(cidade.uf));
        char cep[16];
        std::snprintf(cep, sizeof cep, "%s%06lld", cidade.cep, static_cast<long long>(codigo % 1000000));
        ins.SetParam("cep", rtl::Variant(cep));
        ins.SetParam("municipio", rtl::Variant(cidade.ibge));
        ins.SetParam("fone", rtl::Variant("(85)3" + std::to_string(1000000 + codigo % 9000000)));
        ins.SetParam("email", rtl::Variant("cliente" + std::to_string(codigo) + "@exemplo.com.br"));
        ins.SetParam("limite", rtl::Variant(rtl::Currency::FromInt(500 + (codigo % 20) * 250)));
        // Each customer is served by one of the four active salespeople.
        ins.SetParam("vendedor", rtl::Variant(static_cast<int>(1 + codigo % 4)));
        ins.SetParam("cadastro", rtl::Variant::FromDate(base + static_cast<double>(codigo % 1500)));
        ins.SetParam("ind_ie", rtl::Variant(empresa ? "1" : "9"));
        ins.Execute();
    }
    Exec(d, tx, "set generator CLIENTES_IDGEN to " + std::to_string(primeiroCodigo + quantidade - 1));
}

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
    Exec(d, tx,
         "insert into EMPRESAS_CNAE (ACODEMP, CNAE_ID, PRINCIPAL) select '01', ID, "
         "case when CODIGO = '4530703' then 'T' else 'F' end from CNAE");

    // Cities, districts and postal codes.
    for (const TCidadeDemo& c : kCidades) {
        Exec(d, tx, "insert into CIDADE (CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) values (:ibge, :nome, :uf)",
             {{"ibge", rtl::Variant(c.ibge)}, {"nome", rtl::Variant(c.nome)}, {"uf", rtl::Variant(c.ufIbge)}});
        Exec(d, tx, "insert into BAIRRO (BAIRRO_DESCRICAO, CIDADE_COD_IBGE) values ('CENTRO', :ibge)",
             {{"ibge", rtl::Variant(c.ibge)}});
    }
    Exec(d, tx,
         "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, CIDADE_ID, TIPO_ID) "
         "select '60325000', 'BEZERRA DE MENEZES', 'CE', b.BAIRRO_ID, c.ID, 1 from BAIRRO b "
         "join CIDADE c on c.CIDADE_COD_IBGE = b.CIDADE_COD_IBGE where c.CIDADE_COD_IBGE = '2304400'");
    Exec(d, tx,
         "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, CIDADE_ID, TIPO_ID) "
         "select '60060000', 'SENADOR POMPEU', 'CE', b.BAIRRO_ID, c.ID, 20 from BAIRRO b "
         "join CIDADE c on c.CIDADE_COD_IBGE = b.CIDADE_COD_IBGE where c.CIDADE_COD_IBGE = '2304400'");
    Exec(d, tx,
         "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, CIDADE_ID, TIPO_ID) "
         "select '01310100', 'PAULISTA', 'SP', b.BAIRRO_ID, c.ID, 1 from BAIRRO b "
         "join CIDADE c on c.CIDADE_COD_IBGE = b.CIDADE_COD_IBGE where c.CIDADE_COD_IBGE = '3550308'");

    // Users: the administrator (code 0 holds every right), a salesperson and a cashier; one group.
    const char* const insUsuario =
        "insert into USUARIOS (ACODUSUARIO, ANOMEUSUARIO, ASENHA, LSUPERVISOR, LSUPERVISORDECX, ACODEMPRESA, "
        "INATIVO, PROTEGIDO, UPDATED, LVENDEDOR, TIPO, COD_VENDEDOR) values (:codigo, :nome, :senha, :sup, :supcx, "
        "'01', 'F', :protegido, 'T', :lvendedor, :tipo, :vendedor)";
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
    const TUsuarioDemo usuarios[] = {{0, "ADMINISTRADOR", kHashSenhaAdmin, "T", "T", "T", "F", "U", 0},
                                     {1, "VENDEDOR", kHashSenhaDemo, "F", "F", "F", "T", "U", 1},
                                     {2, "CAIXA", kHashSenhaDemo, "F", "T", "F", "F", "U", 0},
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
    Exec(d, tx, "set generator USUARIOS_IDGEN to 100");
    Exec(d, tx, "insert into USUARIOS_GRUPOS (USUARIO_ID, GRUPO_ID) values (1, 100)");
    // The salespeople open their own DAVs (the list without the right to see
    // every order shows a salesperson his own).
    for (const char* chave :
         {"P_FAZER_DAV", "P_ABRIR_DAV", "P_FAZER_ORC", "P_FAZER_PV", "P_CONS_CLIE", "P_CONS_PROD", "CLIENTES"})
        Exec(d, tx,
             "insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR, LINCLUIR, LGRAVAR, LCONSULTAR, LIMPRIMIR) "
             "values (100, :chave, 'T', 'T', 'T', 'T', 'T')",
             {{"chave", rtl::Variant(chave)}});
    for (const char* chave : {"ABRIRCAIXA", "FECHARCAIXA", "P_ABRIR_DAV", "VER_FONECEL_CLI"})
        Exec(d, tx,
             "insert into TABPERM (ACODUSUARIO, ACODPROGRAMA, LACESSAR, LCONSULTAR) values (2, :chave, 'T', 'T')",
             {{"chave", rtl::Variant(chave)}});

    // Workstations.
    Exec(d, tx,
         "insert into ESTACOES (ID, ACODEMPRESA, COMPUTER_NAME, NOME_DESC, SETOR_ID, STATUS) "
         "values (1, '01', 'BALCAO01', 'BALCAO 1', 1, 'A')");
    Exec(d, tx,
         "insert into ESTACOES (ID, ACODEMPRESA, COMPUTER_NAME, NOME_DESC, SETOR_ID, STATUS) "
         "values (2, '01', 'CAIXA01', 'CAIXA 1', 1, 'A')");

    // Chart of accounts (mother accounts of customers and suppliers) and the salespeople's group account.
    Exec(d, tx,
         "insert into CONTAS_CONTABEIS (CODIGO, NOME, TIPO, CLASSIFICACAO, CODIGO_CICC, SISTEMA) "
         "values ('1', 'ATIVO', 'D', 'S', '1', 'T')");
    Exec(d, tx,
         "insert into CONTAS_CONTABEIS (CODIGO, NOME, TIPO, CLASSIFICACAO, CODIGO_CICC, SISTEMA, CONTA_MAE_ID) "
         "select '1.1.02', 'CLIENTES', 'D', 'S', '1.1.02', 'T', ROW_ID from CONTAS_CONTABEIS where CODIGO = '1'");
    Exec(d, tx,
         "insert into CONTAS_CONTABEIS (CODIGO, NOME, TIPO, CLASSIFICACAO, CODIGO_CICC, SISTEMA) "
         "values ('2', 'PASSIVO', 'C', 'S', '2', 'T')");
    Exec(d, tx,
         "insert into CONTAS_CONTABEIS (CODIGO, NOME, TIPO, CLASSIFICACAO, CODIGO_CICC, SISTEMA, CONTA_MAE_ID) "
         "select '2.1.01', 'FORNECEDORES', 'C', 'S', '2.1.01', 'T', ROW_ID from CONTAS_CONTABEIS where CODIGO = '2'");
    Exec(d, tx,
         "insert into CONTAS (NOME, NUMERO, TIPO, ACODEMPRESA, DATACRIACAO) "
         "values ('VENDEDORES', 'G1', 'G', '01', current_timestamp)");

    // Salespeople (1..5, the fifth inactive) and brokers (6..7), each with an
    // account; the nickname is the name the order screens and lists show.
    struct TVendedorDemo {
        const char* nome;
        const char* apelido;
    };
    const TVendedorDemo vendedores[] = {{"CARLOS EDUARDO LIMA", "CARLOS"},  {"MARIA APARECIDA COSTA", "MARIA"},
                                        {"PAULO ROBERTO ALVES", "PAULO"},   {"ANA PAULA MENDES", "ANA"},
                                        {"JOSE CARLOS NUNES", "JOSE"},      {"ROBERTO SILVA CORRETOR", "ROBERTO"},
                                        {"LUCIA HELENA CORRETORA", "LUCIA"}};
    for (int i = 0; i < 7; ++i) {
        const int codigo = i + 1;
        db::Statement conta(d, tx,
                            "insert into CONTAS (NOME, NUMERO, TIPO, ACODEMPRESA, DATACRIACAO, GRUPO_ID) "
                            "select :nome, :numero, 'C', '01', current_timestamp, ID from CONTAS where NOME = "
                            "'VENDEDORES' and TIPO = 'G' returning ID");
        conta.SetParam("nome", rtl::Variant(vendedores[i].nome));
        conta.SetParam("numero", rtl::Variant(std::to_string(codigo)));
        conta.Execute();
        const rtl::Variant contaId = conta.Value(0);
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
              {"senha", rtl::Variant(kHashSenhaDemo)},
              {"inativo", rtl::Variant(codigo == 5 ? "T" : "F")}});
    }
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
    for (const TFornecedorDemo& f : fornecedores) {
        ++codigoFornecedor;
        Exec(d, tx,
             "insert into FORNECEDOR (ACODFORNECEDOR, ATIPOCADASTRO, ATIPO, ARAZAOSOCIAL, AFANTASIA, ACGC, AUF, "
             "ACIDADE, COD_PAIS, IND_IE, ACODEMPRESA, DCADASTRO, PRZ_ENTRG, DIAS_ATUALIZACAO_PRECOS, LINATIVO) values "
             "(:codigo, :tipo, 'J', :nome, :fantasia, :cnpj, 'CE', 'FORTALEZA', '1058', '9', '01', current_date, 1, "
             ":dias, 'F')",
             {{"codigo", rtl::Variant(codigoFornecedor)},
              {"tipo", rtl::Variant(f.tipo)},
              {"nome", rtl::Variant(f.nome)},
              {"fantasia", rtl::Variant(std::string(f.nome).substr(0, 30))},
              {"cnpj", rtl::Variant(f.cnpj)},
              {"dias", rtl::Variant(codigoFornecedor * 10)}});
    }
    Exec(d, tx, "set generator FORNECEDORES_IDGEN to " + std::to_string(codigoFornecedor));

    // Product classes, fiscal document types, customer groups and payment profiles.
    const char* const classes[] = {"MOTOR", "SUSPENSAO", "FREIOS", "ELETRICA", "FERRAMENTAS", "ACESSORIOS"};
    int codigoClasse = 0;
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
    Exec(d, tx, "set generator TIPOS_NOTA_IDGEN to 3");
    Exec(d, tx, "insert into GRUPOS_CLIENTES (DESCRICAO, ACODEMPRESA) values ('VAREJO', '01')");
    Exec(d, tx, "insert into GRUPOS_CLIENTES (DESCRICAO, ACODEMPRESA) values ('OFICINAS', '01')");
    Exec(d, tx, "insert into PERFIS_PGTO (DESCRICAO) values ('A VISTA')");
    Exec(d, tx, "insert into PERFIS_PGTO (DESCRICAO) values ('30/60/90')");

    // Customers.
    const std::int64_t clientes = 2500LL * (scale < 1 ? 1 : scale);
    GerarClientes(d, tx, 1, clientes);
    GerarClienteFilial(d, tx, clientes + 1);
}

void GerarClienteFilial(db::Database& d, db::Transaction& tx, std::int64_t codigo) {
    // The company's branch: same CNPJ base (11222333), branch 0002.
    Exec(d, tx,
         "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ATIPO, TIPO_CADASTRO, ANOME, AAPELIDO, ACGC, ACGF, AENDERECO, "
         "NNUMERO, ABAIRRO, ACIDADE, AUF, ACEP, COD_MUNICIPIO, COD_PAIS, NNUMERO2, COD_PAIS2, AFONE, AEMAIL, "
         "NLIMITECREDITO, VENDEDOR_ID, DCADASTRO, LINATIVO, BLOQUEADO, CLASSE_ABC, IND_IE, CRT) values (:codigo, '01', "
         "'J', 'N', 'BREVANTO AUTO PECAS LTDA', 'BREVANTO PECAS - FILIAL CAUCAIA', :cnpj, '061234568', "
         "'AV. DOM ALMEIDA LUSTOSA', 410, 'CENTRO', 'CAUCAIA', 'CE', '61600000', '2303709', '1058', 0, '1058', "
         "'(85)32001001', 'filial@brevanto.com.br', 0, 1, '2020-01-01', 'F', 'F', 'A', '1', '1')",
         {{"codigo", rtl::Variant(codigo)}, {"cnpj", rtl::Variant(ComDigitos("112223330002", true))}});
    Exec(d, tx, "set generator CLIENTES_IDGEN to " + std::to_string(codigo));
}

}  // namespace dbcreate::demo
