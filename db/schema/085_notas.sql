/* Fiscal documents (invoices, electronic invoices, receipts) with their
   items, payments, cheques, referenced documents and, per item, import
   declarations with their additions. */

CREATE GENERATOR NOTAS_IDGEN;
CREATE GENERATOR NOTAS_ITEMS_IDGEN;
CREATE GENERATOR NOTAS_PGTOS_IDGEN;
CREATE GENERATOR NOTAS_CHEQUES_IDGEN;
CREATE GENERATOR NOTAS_ITEMS_DI_IDGEN;
CREATE GENERATOR NOTAS_ITEMS_DI_ADICOES_IDGEN;

CREATE TABLE NOTAS (
    ID                          INTEGER NOT NULL,
    DOCUMENTO                   VARCHAR(20),
    NNUMERO                     INTEGER DEFAULT 0,
    SERIE                       VARCHAR(3),
    SUB_SERIE                   VARCHAR(3),
    MODELO                      VARCHAR(2),
    ESPECIE                     VARCHAR(10),
    TIPO                        CHAR(1),
    TIPOFATURA                  CHAR(1),
    FRETE                       CHAR(1),
    ASTATUS                     CHAR(1),
    DVENDA                      TIMESTAMP,
    EMITIDA                     D_FLAG,
    CAN_CANCEL                  D_FLAG,
    IS_VENDA                    D_FLAG,
    LIMPRESSO                   D_FLAG,
    LROMANEIO_IMPRESSO          D_FLAG,
    TOTALIZADO                  D_FLAG,
    IS_NF_SERVICO               D_FLAG,
    TIPOPRECONFENTRADA          D_FLAG,
    ACODEMPRESA                 VARCHAR(2),
    SESTACAO                    INTEGER,
    SETOR_ID                    INTEGER,
    PEDIDO_ID                   INTEGER,
    ACODCLIENTE                 INTEGER,
    ACODUSUARIO                 INTEGER,
    ANOMECLIENTE                VARCHAR(60),
    AENDERECO                   VARCHAR(60),
    ABAIRRO                     VARCHAR(72),
    ACIDADE                     VARCHAR(72),
    ACEP                        VARCHAR(8),
    ACGC                        VARCHAR(18),
    ACGF                        VARCHAR(20),
    NUMERO_SERIE_ECF            VARCHAR(25),
    NUM_ECF                     INTEGER,
    CFOP                        VARCHAR(4),
    FIN_NFE                     CHAR(1),
    FIN_CUPOM                   CHAR(1),
    SELO_FIN                    INTEGER DEFAULT 0,
    VOLUMES                     INTEGER DEFAULT 0,
    NPESO_BRUTO                 NUMERIC(15,2) DEFAULT 0,
    NPESO_LIQ                   NUMERIC(15,2) DEFAULT 0,
    BASE_ANTECIPADO             NUMERIC(15,2) DEFAULT 0,
    BASE_CALC_2                 NUMERIC(15,2) DEFAULT 0,
    BASE_CALC_3                 NUMERIC(15,2) DEFAULT 0,
    BASE_ICMS_NORMAL            NUMERIC(15,2) DEFAULT 0,
    BASE_ICMS_SUBST             NUMERIC(15,2) DEFAULT 0,
    BASE_IPI                    NUMERIC(15,2) DEFAULT 0,
    BASE_ISENTAS                NUMERIC(15,2) DEFAULT 0,
    BASE_ISS                    NUMERIC(15,2) DEFAULT 0,
    BASE_OUTRAS                 NUMERIC(15,2) DEFAULT 0,
    BASE_REDUCAO                NUMERIC(15,2) DEFAULT 0,
    BASE_NAO_TRIB_ICMS          NUMERIC(15,2) DEFAULT 0,
    NVALORCOMISSAO              NUMERIC(15,2) DEFAULT 0,
    NVALORCOMISSAO_CORRETOR     NUMERIC(15,2) DEFAULT 0,
    VALOR_CONTABIL              NUMERIC(15,2) DEFAULT 0,
    NVALORDESC                  NUMERIC(15,2) DEFAULT 0,
    NVRDESCSUFRAMA              NUMERIC(15,2) DEFAULT 0,
    VALOR_FRETE                 NUMERIC(15,2) DEFAULT 0,
    VR_ICMS_2                   NUMERIC(15,2) DEFAULT 0,
    VR_ICMS_3                   NUMERIC(15,2) DEFAULT 0,
    ICMS_ANTECIPADO             NUMERIC(15,2) DEFAULT 0,
    VR_ICMS_NORMAL              NUMERIC(15,2) DEFAULT 0,
    ICMS_RETIDO                 NUMERIC(15,2) DEFAULT 0,
    VR_ICMS_SUBST               NUMERIC(15,2) DEFAULT 0,
    VALOR_IPI                   NUMERIC(15,2) DEFAULT 0,
    VR_ISENTAS_IPI              NUMERIC(15,2) DEFAULT 0,
    VR_ISS                      NUMERIC(15,2) DEFAULT 0,
    OUTRAS_DESPESAS             NUMERIC(15,2) DEFAULT 0,
    VR_OUTRAS_IPI               NUMERIC(15,2) DEFAULT 0,
    VALOR_SEGURO                NUMERIC(15,2) DEFAULT 0,
    NTOTAL                      NUMERIC(15,2) DEFAULT 0,
    NTOTDESCIT                  NUMERIC(15,2) DEFAULT 0,
    NPERCICMSFRETE              NUMERIC(15,2) DEFAULT 0,
    VR_TOT_IMP                  NUMERIC(15,2) DEFAULT 0,
    VR_BASE_PIS                 NUMERIC(15,2) DEFAULT 0,
    VR_BASE_COFINS              NUMERIC(15,2) DEFAULT 0,
    VR_TOT_IMP_FED              NUMERIC(15,2) DEFAULT 0,
    VR_TOT_IMP_EST              NUMERIC(15,2) DEFAULT 0,
    VR_TOT_IMP_MUN              NUMERIC(15,2) DEFAULT 0,
    VR_BASE_FCP                 NUMERIC(15,2) DEFAULT 0,
    VR_BASE_FCP_ST              NUMERIC(15,2) DEFAULT 0,
    VR_BASE_FCP_ST_RET          NUMERIC(15,2) DEFAULT 0,
    VR_FCP                      NUMERIC(15,2) DEFAULT 0,
    VR_FCP_ST                   NUMERIC(15,2) DEFAULT 0,
    VR_FCP_ST_RET               NUMERIC(15,2) DEFAULT 0,
    VR_IPI_DEVOLUCAO            NUMERIC(15,2) DEFAULT 0,
    VR_BASE_IS                  NUMERIC(15,2) DEFAULT 0,
    VR_IS                       NUMERIC(15,2) DEFAULT 0,
    VR_BASE_IBS_CBS             NUMERIC(15,2) DEFAULT 0,
    VR_CBS                      NUMERIC(15,2) DEFAULT 0,
    VR_IBS_UF                   NUMERIC(15,2) DEFAULT 0,
    VR_IBS_MUN                  NUMERIC(15,2) DEFAULT 0,
    MD5                         VARCHAR(32),
    CONSTRAINT PK_NOTAS PRIMARY KEY (ID)
);

CREATE INDEX IX_NOTAS_PEDIDO ON NOTAS (PEDIDO_ID);
CREATE INDEX IX_NOTAS_DVENDA ON NOTAS (MODELO, DVENDA);

CREATE TABLE NOTAS_ITEMS (
    ID                          INTEGER NOT NULL,
    NOTA_ID                     INTEGER NOT NULL,
    ITEM_ID                     INTEGER,
    ACODPRODUTO                 VARCHAR(20),
    ACODEMPRESA                 VARCHAR(2),
    NQTDE                       NUMERIC(15,4) DEFAULT 0,
    NPRECO                      NUMERIC(18,4) DEFAULT 0,
    NPERCDESC                   DOUBLE PRECISION DEFAULT 0,
    NVALORDESC                  NUMERIC(15,2) DEFAULT 0,
    CST                         VARCHAR(4),
    ASTATUS                     CHAR(1),
    DESCR_SERVICO               VARCHAR(1000),
    NPERCICMS                   DOUBLE PRECISION DEFAULT 0,
    AUNIDADE                    VARCHAR(6),
    NUNID_TRANS                 NUMERIC(15,4) DEFAULT 1,
    NSUBTOTAL                   NUMERIC(15,4) DEFAULT 0,
    NPRECOCOMPRA                NUMERIC(15,4) DEFAULT 0,
    NPRECOCUSTO                 NUMERIC(15,4) DEFAULT 0,
    QTDE_DEV                    NUMERIC(15,4) DEFAULT 0,
    NVALORIPI                   NUMERIC(15,4) DEFAULT 0,
    VR_BASE_ICMS                NUMERIC(15,4) DEFAULT 0,
    VR_ICMS                     NUMERIC(15,4) DEFAULT 0,
    VR_BASE_ISS                 NUMERIC(15,4) DEFAULT 0,
    NPERCISS                    NUMERIC(15,4) DEFAULT 0,
    VR_FRETE                    NUMERIC(15,4) DEFAULT 0,
    NPERCFRETE                  NUMERIC(15,4) DEFAULT 0,
    VR_SEGURO                   NUMERIC(15,4) DEFAULT 0,
    NPERCSEGURO                 NUMERIC(15,4) DEFAULT 0,
    VR_DESPESAS                 NUMERIC(15,4) DEFAULT 0,
    NPERCDESPESAS               NUMERIC(15,4) DEFAULT 0,
    VR_BASE_ICMS_ST             NUMERIC(15,4) DEFAULT 0,
    VR_ICMS_ST                  NUMERIC(15,4) DEFAULT 0,
    MVA                         NUMERIC(15,4) DEFAULT 0,
    VR_BASE_IPI                 NUMERIC(15,4) DEFAULT 0,
    VR_IPI                      NUMERIC(15,4) DEFAULT 0,
    VR_BASE_OUTRAS_ICMS         NUMERIC(15,4) DEFAULT 0,
    VR_BASE_ISENTAS_ICMS        NUMERIC(15,4) DEFAULT 0,
    VR_BASE_NAO_TRIB_ICMS       NUMERIC(15,4) DEFAULT 0,
    VR_LIQ                      NUMERIC(15,4) DEFAULT 0,
    PERC_PIS                    NUMERIC(15,4) DEFAULT 0,
    PERC_COFINS                 NUMERIC(15,4) DEFAULT 0,
    VR_PIS                      NUMERIC(15,4) DEFAULT 0,
    VR_COFINS                   NUMERIC(15,4) DEFAULT 0,
    VR_BASE_PIS                 NUMERIC(15,4) DEFAULT 0,
    VR_BASE_COFINS              NUMERIC(15,4) DEFAULT 0,
    NVR_COMISSAO_VEND           NUMERIC(15,4) DEFAULT 0,
    NVR_COMISSAO_CORR           NUMERIC(15,4) DEFAULT 0,
    NPERCCUSTOADIC              NUMERIC(15,4) DEFAULT 0,
    NPERCCUSTOADICFRETE         NUMERIC(15,4) DEFAULT 0,
    VR_CUSTO_ADIC               NUMERIC(15,4) DEFAULT 0,
    VR_CUSTO_ADIC_FRETE         NUMERIC(15,4) DEFAULT 0,
    VR_BASE_II                  NUMERIC(15,4) DEFAULT 0,
    VR_DESP_ADU                 NUMERIC(15,4) DEFAULT 0,
    VR_II                       NUMERIC(15,4) DEFAULT 0,
    VR_IOF                      NUMERIC(15,4) DEFAULT 0,
    VR_IMP_FED                  NUMERIC(15,4) DEFAULT 0,
    VR_IMP_EST                  NUMERIC(15,4) DEFAULT 0,
    VR_IMP_MUN                  NUMERIC(15,4) DEFAULT 0,
    VR_BASE_FCP                 NUMERIC(15,4) DEFAULT 0,
    VR_FCP                      NUMERIC(15,4) DEFAULT 0,
    PERC_FCP                    NUMERIC(15,4) DEFAULT 0,
    VR_BASE_FCP_ST              NUMERIC(15,4) DEFAULT 0,
    VR_FCP_ST                   NUMERIC(15,4) DEFAULT 0,
    PERC_ST                     NUMERIC(15,4) DEFAULT 0,
    PERC_FCP_ST_RET             NUMERIC(15,4) DEFAULT 0,
    VR_BASE_FCP_ST_RET          NUMERIC(15,4) DEFAULT 0,
    VR_FCP_ST_RET               NUMERIC(15,4) DEFAULT 0,
    PERC_FCP_ST                 NUMERIC(15,4) DEFAULT 0,
    PERC_ICMS_ST                NUMERIC(15,4) DEFAULT 0,
    PERC_BASE_RED_EFET          NUMERIC(15,4) DEFAULT 0,
    VR_BASE_EFET                NUMERIC(15,4) DEFAULT 0,
    PERC_ICMS_EFET              NUMERIC(15,4) DEFAULT 0,
    VR_ICMS_EFET                NUMERIC(15,4) DEFAULT 0,
    VR_IPI_DEVOLUCAO            NUMERIC(15,4) DEFAULT 0,
    PERC_IPI_DEVOLUCAO          NUMERIC(15,4) DEFAULT 0,
    VR_ICMS_SUBSTITUTO          NUMERIC(15,4) DEFAULT 0,
    VR_BASE_ICMS_ST_RET         NUMERIC(15,4) DEFAULT 0,
    VR_ICMS_ST_RET              NUMERIC(15,4) DEFAULT 0,
    VR_BASE_ICMS_UF_DEST        NUMERIC(15,4) DEFAULT 0,
    PERC_ICMS_UF_DEST           NUMERIC(15,4) DEFAULT 0,
    PERC_ICMS_INTER             NUMERIC(15,4) DEFAULT 0,
    VR_ICMS_UF_DEST             NUMERIC(15,4) DEFAULT 0,
    VR_BASE_FCP_UF_DEST         NUMERIC(15,4) DEFAULT 0,
    PERC_FCP_UF_DEST            NUMERIC(15,4) DEFAULT 0,
    VR_FCP_UF_DEST              NUMERIC(15,4) DEFAULT 0,
    VR_TOT_IMP                  NUMERIC(15,4) DEFAULT 0,
    NVALORICMS                  NUMERIC(15,2) COMPUTED BY (VR_ICMS),
    NVALORLIQUIDO               NUMERIC(15,2) COMPUTED BY (VR_LIQ),
    MD5                         VARCHAR(32),
    CONSTRAINT PK_NOTAS_ITEMS PRIMARY KEY (ID),
    CONSTRAINT FK_NOTAS_ITEMS_NOTAS FOREIGN KEY (NOTA_ID) REFERENCES NOTAS (ID) ON DELETE CASCADE
);

CREATE INDEX IX_NOTAS_ITEMS_NOTA ON NOTAS_ITEMS (NOTA_ID, ITEM_ID);

CREATE TABLE NOTAS_PGTOS (
    ID                          INTEGER NOT NULL,
    NOTA_ID                     INTEGER NOT NULL,
    PGTO_ID                     VARCHAR(2),
    VALOR                       NUMERIC(15,2) DEFAULT 0,
    NSU                         VARCHAR(40),
    NUM_AUT                     VARCHAR(40),
    REDE_ADQ                    VARCHAR(40),
    NOME_CARTAO                 VARCHAR(40),
    QTD_PARC                    INTEGER,
    NUM_AUT_VALIDADOR           VARCHAR(40),
    CREDITO_LANC_ID             INTEGER,
    MD5                         VARCHAR(32),
    CONSTRAINT PK_NOTAS_PGTOS PRIMARY KEY (ID),
    CONSTRAINT FK_NOTAS_PGTOS_NOTAS FOREIGN KEY (NOTA_ID) REFERENCES NOTAS (ID) ON DELETE CASCADE
);

CREATE INDEX IX_NOTAS_PGTOS_NOTA ON NOTAS_PGTOS (NOTA_ID);

CREATE TABLE NOTAS_CHEQUES (
    ID                          INTEGER NOT NULL,
    NOTA_ID                     INTEGER NOT NULL,
    DATA                        TIMESTAMP,
    VALOR                       NUMERIC(15,2) DEFAULT 0,
    CONSTRAINT PK_NOTAS_CHEQUES PRIMARY KEY (ID),
    CONSTRAINT FK_NOTAS_CHEQUES_NOTAS FOREIGN KEY (NOTA_ID) REFERENCES NOTAS (ID) ON DELETE CASCADE
);

CREATE TABLE NOTAS_REF (
    NOTA_ID                     INTEGER NOT NULL,
    REF_ID                      INTEGER NOT NULL,
    AAMM                        VARCHAR(4),
    CHAVE_ACESSO                VARCHAR(44),
    CNPJ                        VARCHAR(14),
    CPF                         VARCHAR(11),
    DOCUMENTO                   VARCHAR(20),
    IE                          VARCHAR(20),
    MODELO                      VARCHAR(2),
    NOTA_ID_REF                 INTEGER,
    NUM_COO                     INTEGER,
    NUM_ECF                     INTEGER,
    SERIE                       VARCHAR(3),
    TIPO                        CHAR(1),
    UF                          CHAR(2),
    CONSTRAINT PK_NOTAS_REF PRIMARY KEY (NOTA_ID, REF_ID),
    CONSTRAINT FK_NOTAS_REF_NOTAS FOREIGN KEY (NOTA_ID) REFERENCES NOTAS (ID) ON DELETE CASCADE
);

CREATE TABLE NOTAS_ITEMS_DI (
    ID                          INTEGER NOT NULL,
    NOTA_ID                     INTEGER NOT NULL,
    NOTA_ITEM_ID                INTEGER NOT NULL,
    DOCUMENTO                   VARCHAR(20),
    DATA_REGISTRO               TIMESTAMP,
    DATA_DESEMBARACO            TIMESTAMP,
    LOCAL_DESEMBARACO           VARCHAR(60),
    UF_DESEMBARACO              CHAR(2),
    CODIGO_EXPORTADOR           VARCHAR(60),
    CONSTRAINT PK_NOTAS_ITEMS_DI PRIMARY KEY (ID),
    CONSTRAINT FK_NOTAS_ITEMS_DI_NOTAS FOREIGN KEY (NOTA_ID) REFERENCES NOTAS (ID) ON DELETE CASCADE
);

CREATE INDEX IX_NOTAS_ITEMS_DI_ITEM ON NOTAS_ITEMS_DI (NOTA_ID, NOTA_ITEM_ID);

CREATE TABLE NOTAS_ITEMS_DI_ADICOES (
    ID                          INTEGER NOT NULL,
    DI_ID                       INTEGER NOT NULL,
    NUM_ADICAO                  INTEGER,
    SEQ_ADICAO                  INTEGER,
    CODIGO_FABRICANTE           VARCHAR(60),
    VR_DESCONTO                 NUMERIC(15,2) DEFAULT 0,
    CONSTRAINT PK_NOTAS_ITEMS_DI_ADICOES PRIMARY KEY (ID),
    CONSTRAINT FK_NOTAS_DI_ADICOES_DI FOREIGN KEY (DI_ID) REFERENCES NOTAS_ITEMS_DI (ID) ON DELETE CASCADE
);

SET TERM ^ ;

CREATE TRIGGER NOTAS_BI FOR NOTAS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(NOTAS_IDGEN, 1);
END^

CREATE TRIGGER NOTAS_ITEMS_BI FOR NOTAS_ITEMS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(NOTAS_ITEMS_IDGEN, 1);
END^

CREATE TRIGGER NOTAS_PGTOS_BI FOR NOTAS_PGTOS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(NOTAS_PGTOS_IDGEN, 1);
END^

CREATE TRIGGER NOTAS_CHEQUES_BI FOR NOTAS_CHEQUES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(NOTAS_CHEQUES_IDGEN, 1);
END^

CREATE TRIGGER NOTAS_ITEMS_DI_BI FOR NOTAS_ITEMS_DI
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(NOTAS_ITEMS_DI_IDGEN, 1);
END^

CREATE TRIGGER NOTAS_ITEMS_DI_ADICOES_BI FOR NOTAS_ITEMS_DI_ADICOES
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(NOTAS_ITEMS_DI_ADICOES_IDGEN, 1);
END^

SET TERM ; ^
