/* Outside parties of the company by registration type (ATIPOCADASTRO: 'F'
   supplier, 'B' manufacturer, 'R' representative, 'T' carrier, 'V'
   salesperson) with their contacts and supplied product classes, and the
   company's salespeople ('V') and brokers ('C').
   USUARIO_COTACAO/SENHA_COTACAO are the supplier's credentials at the
   quotation service, which needs them as they are. */

CREATE GENERATOR FORNECEDORES_IDGEN;

CREATE TABLE FORNECEDOR (
    ACODFORNECEDOR              INTEGER NOT NULL,
    ATIPOCADASTRO               CHAR(1) DEFAULT 'F',
    ATIPO                       CHAR(1) DEFAULT 'J',
    ARAZAOSOCIAL                VARCHAR(55) COLLATE PT_BR,
    AFANTASIA                   VARCHAR(30) COLLATE PT_BR,
    ACONTATO                    VARCHAR(30),
    ACARGO                      VARCHAR(10),
    AASSUNTO                    VARCHAR(30),
    DULTCONTATO                 DATE,
    ACGC                        VARCHAR(18),
    ACPF                        VARCHAR(14),
    ACGF                        VARCHAR(22),
    ARG                         VARCHAR(20),
    IND_IE                      CHAR(1),
    INSCR_SUFRAMA               VARCHAR(14),
    DOC_ESTRANGEIRO             VARCHAR(20),
    CRT                         CHAR(1),
    IS_CONTRBICMS               CHAR(1),
    AENDERECO                   VARCHAR(50),
    NNUMERO                     INTEGER DEFAULT 0,
    ABAIRRO                     VARCHAR(72),
    ACIDADE                     VARCHAR(72),
    AUF                         VARCHAR(2),
    ACEP                        VARCHAR(8),
    COD_MUNICIPIO               VARCHAR(8),
    COD_PAIS                    VARCHAR(4),
    AFONE                       VARCHAR(20),
    AFAX                        VARCHAR(20),
    ACELULAR                    VARCHAR(20),
    WHATSAPP                    VARCHAR(15),
    AEMAIL                      VARCHAR(60),
    EMAIL_NFE                   VARCHAR(80),
    ASITE                       VARCHAR(60),
    INSTAGRAM                   VARCHAR(80),
    FACEBOOK                    VARCHAR(80),
    TWITTER                     VARCHAR(80),
    ACODBANCO                   VARCHAR(3),
    AAGENCIA                    VARCHAR(7),
    ACONTA                      VARCHAR(10),
    PRZ_ENTRG                   INTEGER DEFAULT 0,
    NCOMISSAO_VAREJO            DOUBLE PRECISION DEFAULT 0,
    NCOMISSAO_ATACADO           DOUBLE PRECISION DEFAULT 0,
    DIAS_ATUALIZACAO_PRECOS     INTEGER DEFAULT 0,
    REPRESENTANTE_ID            INTEGER,
    CLIENTE_ID                  INTEGER,
    USUARIO_COTACAO             VARCHAR(60),
    SENHA_COTACAO               VARCHAR(30),
    ACODEMPRESA                 VARCHAR(2),
    LINATIVO                    CHAR(1) DEFAULT 'F',
    DCADASTRO                   DATE,
    OBSERVACOES                 BLOB SUB_TYPE 1 SEGMENT SIZE 80,
    NAO_DESTAC_REF_PROD_NFE     CHAR(1) DEFAULT 'F',
    CONSTRAINT PK_FORNECEDOR PRIMARY KEY (ACODFORNECEDOR)
);

CREATE INDEX IX_FORNECEDOR_EMPRESA_TIPO ON FORNECEDOR (ACODEMPRESA, ATIPOCADASTRO);
CREATE INDEX IX_FORNECEDOR_CGC ON FORNECEDOR (ACGC);
CREATE INDEX IX_FORNECEDOR_CPF ON FORNECEDOR (ACPF);
CREATE INDEX IX_FORNECEDOR_CLIENTE ON FORNECEDOR (CLIENTE_ID);
CREATE INDEX IX_FORNECEDOR_RAZAO ON FORNECEDOR (ARAZAOSOCIAL);

CREATE GENERATOR GEN_FORNECEDORES_CONTATOS_ID;

CREATE TABLE FORNECEDORES_CONTATOS (
    ID                          INTEGER NOT NULL,
    FORNECEDOR_ID               INTEGER NOT NULL,
    NOME                        VARCHAR(30),
    CARGO                       VARCHAR(30),
    SETOR                       VARCHAR(30),
    FONE                        VARCHAR(20),
    CELULAR                     VARCHAR(20),
    EMAIL                       VARCHAR(60),
    CONSTRAINT PK_FORNECEDORES_CONTATOS PRIMARY KEY (ID),
    CONSTRAINT FK_FORNECEDORES_CONTATOS_FORN FOREIGN KEY (FORNECEDOR_ID) REFERENCES FORNECEDOR (ACODFORNECEDOR)
        ON DELETE CASCADE
);

CREATE INDEX IX_FORNECEDORES_CONTATOS_FORN ON FORNECEDORES_CONTATOS (FORNECEDOR_ID);

CREATE GENERATOR GEN_FORNECEDORES_CLASSES_ID;

CREATE TABLE FORNECEDORES_CLASSES (
    ID                          INTEGER NOT NULL,
    FORNECEDOR_ID               INTEGER NOT NULL,
    CLASSE_ID                   INTEGER,
    SUBCLASSE_ID                INTEGER,
    CONSTRAINT PK_FORNECEDORES_CLASSES PRIMARY KEY (ID),
    CONSTRAINT FK_FORNECEDORES_CLASSES_FORN FOREIGN KEY (FORNECEDOR_ID) REFERENCES FORNECEDOR (ACODFORNECEDOR)
        ON DELETE CASCADE
);

CREATE INDEX IX_FORNECEDORES_CLASSES_FORN ON FORNECEDORES_CLASSES (FORNECEDOR_ID);

/* Salespeople and brokers. ASENHA holds a salted PBKDF2-HMAC-SHA256 hash of
   the salesperson's password, never the password. */
CREATE GENERATOR VENDEDORES_IDGEN;

CREATE TABLE VENDEDORES (
    ACODVENDEDOR                INTEGER NOT NULL,
    ATIPO_VENDEDOR              CHAR(1) DEFAULT 'V',
    ANOME                       VARCHAR(60) COLLATE PT_BR,
    AAPELIDO                    VARCHAR(30),
    ACONTATO                    VARCHAR(30),
    SEXO                        CHAR(1),
    DATA_NASC                   DATE,
    CARGO_ID                    INTEGER,
    ATIPO                       CHAR(1) DEFAULT 'F',
    ACPF                        VARCHAR(14),
    ACGC                        VARCHAR(18),
    ACGF                        VARCHAR(22),
    ARG                         VARCHAR(20),
    AENDERECO                   VARCHAR(50),
    NNUMERO                     INTEGER DEFAULT 0,
    ABAIRRO                     VARCHAR(72),
    ACIDADE                     VARCHAR(72),
    AUF                         VARCHAR(2),
    ACEP                        VARCHAR(8),
    COD_MUNICIPIO               VARCHAR(8),
    APONTO_REFERENCIA           VARCHAR(45),
    AFONE                       VARCHAR(20),
    AEMAIL                      VARCHAR(60),
    ASITE                       VARCHAR(60),
    WHATSAPP                    VARCHAR(15),
    INSTAGRAM                   VARCHAR(80),
    FACEBOOK                    VARCHAR(80),
    TWITTER                     VARCHAR(80),
    NCOMISSAO                   DOUBLE PRECISION DEFAULT 0,
    NCOMISSAO_PRAZO             DOUBLE PRECISION DEFAULT 0,
    FREQ_PGTO_FATURA            CHAR(1) DEFAULT 'I',
    ACODCORRETOR                INTEGER,
    ACODFORNECEDOR              INTEGER,
    CONTA_ID                    INTEGER,
    ASENHA                      VARCHAR(160),
    INATIVO                     CHAR(1) DEFAULT 'F',
    ACODEMPRESA                 VARCHAR(2),
    DCADASTRO                   DATE,
    OBSERVACOES                 BLOB SUB_TYPE 1 SEGMENT SIZE 80,
    GFOTO                       BLOB SUB_TYPE 0 SEGMENT SIZE 80,
    CONSTRAINT PK_VENDEDORES PRIMARY KEY (ACODVENDEDOR)
);

CREATE INDEX IX_VENDEDORES_EMPRESA ON VENDEDORES (ACODEMPRESA, ATIPO_VENDEDOR);

SET TERM ^ ;

CREATE TRIGGER FORNECEDOR_BI FOR FORNECEDOR
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ACODFORNECEDOR IS NULL) THEN
    NEW.ACODFORNECEDOR = GEN_ID(FORNECEDORES_IDGEN, 1);
END^

CREATE TRIGGER FORNECEDORES_CONTATOS_BI FOR FORNECEDORES_CONTATOS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_FORNECEDORES_CONTATOS_ID, 1);
END^

CREATE TRIGGER FORNECEDORES_CLASSES_BI FOR FORNECEDORES_CLASSES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_FORNECEDORES_CLASSES_ID, 1);
END^

CREATE TRIGGER VENDEDORES_BI FOR VENDEDORES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ACODVENDEDOR IS NULL) THEN
    NEW.ACODVENDEDOR = GEN_ID(VENDEDORES_IDGEN, 1);
END^

SET TERM ; ^
