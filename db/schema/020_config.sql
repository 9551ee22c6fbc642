/* Configuration: the company parameters (TABPARAM, one row per company; the
   program reads the first row the server returns), the running programs
   (MON_ATTACHMENTS) and the one-time database corrections (CORRECOES_DB).
   Other areas add their own parameter columns with ALTER TABLE TABPARAM ADD. */

CREATE TABLE TABPARAM (
    ACODEMPRESA                     VARCHAR(2) NOT NULL,

    /* database version (major.minor.build of the program it belongs to) */
    VER_MAJOR                       INTEGER DEFAULT 0,
    VER_MINOR                       INTEGER DEFAULT 0,
    VER_BUILD                       INTEGER DEFAULT 0,

    /* flags */
    LREFERENCIAOUCODIGO             D_FLAG,
    LTAB_ENTER                      D_FLAG,
    LMUDARPRECOUNIT                 D_FLAG,
    LDIGITO_VERIFICADOR             D_FLAG,
    PERMITE_CHEQUES_ZERO            D_FLAG,
    RESERVAR_PEDIDO_NO_SALVAR       D_FLAG,
    AUDITAR_ALT_PRECOS_PRODUTO      D_FLAG,
    RECALCDESCAOMUDARFORMAPGTO_PED  D_FLAG,
    VERIFICARPOLITICADEPRECOS       D_FLAG,
    USARSENHAPARAVENDEDOR           D_FLAG,
    RECALCDESCUNITNODESCSUBTOTAL    D_FLAG,
    EMITE_NFE                       D_FLAG,
    GRAVAR_XML_WS                   D_FLAG,
    PERMITE_FZ_PRE_VENDAS           D_FLAG,
    PERMITE_FZ_DAV                  D_FLAG,
    IMPRIMIR_EMAIL_NOS_RELATORIOS   D_FLAG,
    PODE_CAD_PROD_SEM_NCM           D_FLAG,
    MOSTRAR_OBS_CLIENTE_PEDIDO      D_FLAG,
    LVENDERSEMESTOQUE               D_FLAG,
    BLOQUEARCONTAAUTONDIASATRASO    D_FLAG,
    COMPAT_PRECOS                   D_FLAG,
    PRECO_AV_AUTO                   D_FLAG,
    IMP_CARACT_PROD_DAV             D_FLAG,
    AGRUPAR_ITENS_ROM_SEP           D_FLAG,
    PERMITE_EXCLUIR_ITEM_PED        D_FLAG,
    EXIBIR_PRECOS_AB                D_FLAG,
    EXIBIR_PRECOS_ATACADO           D_FLAG,
    USAR_FP_CLIENTE                 D_FLAG,
    RESERVAR_OS_NO_SALVAR           D_FLAG,
    IMPRIMIR_CNPJ_NOS_RELATORIOS    D_FLAG,
    IMPRIMIR_RAZ_SCL_NOS_RELATORIOS D_FLAG,
    CONVERTER_RED_PRECO_DESC_PED    D_FLAG,
    EXIGIR_CORRETOR_PEDIDO          D_FLAG,
    PROIBIR_VENDA_PROD_DESAT        D_FLAG,
    PERMITE_EMISSAO_ROMANEIO        D_FLAG,
    DESCONTO_POR_PECAS              D_FLAG,
    TEM_INTEGRACAO_RENDIVA          D_FLAG,
    INF_END_ENTG_CUPOM              D_FLAG,
    APROVAR_SOLICIT_COMPRA_AUTO     D_FLAG,
    ENVIAR_SOLIC_CMP_AUTO_COTACAO   D_FLAG,
    TEM_INTEGRACAO_WMS              D_FLAG,
    TEM_CONFERENCIA_MERCADORIAS_WMS D_FLAG,
    USA_FOTOS_SERVIDOR_WMS          D_FLAG,
    CONTROLAR_CREDITO               D_FLAG,
    TRAVAR_VDR_CLIENTE              D_FLAG,
    USA_TABELA_PRECOS               D_FLAG,

    /* integers */
    DIAS_ATRASO_CONTAS              INTEGER DEFAULT 0,
    COD_CLIENTE                     INTEGER DEFAULT 0,
    AMBIENTE                        SMALLINT DEFAULT 2,
    MODO_EMISSAO_NFE                SMALLINT DEFAULT 1,
    METODO_CALC_VR_ICMS             SMALLINT DEFAULT 0,
    QTDEDIGCODPRODUTO               SMALLINT DEFAULT 0,
    TIPO_FRETE_PADRAO               SMALLINT DEFAULT 0,
    TIPO_ORDEM_ROM_SEP              SMALLINT DEFAULT 0,
    PRAZO_VALIDADE_ORC              INTEGER,
    TIPO_INC_FORN_AUTO_COTACAO      SMALLINT DEFAULT 0,
    DIAS_LIMITE_VENDA_PROD_DESAT    INTEGER DEFAULT 0,
    DIAS_VALIDADE_COTACAO           INTEGER DEFAULT 0,
    QTDE_PECAS_PARA_DESCONTO        INTEGER DEFAULT 0,
    TEMA_SISTEMA                    SMALLINT DEFAULT 0,
    TIPO_ALERTA_FALTA_ESTOQUE       SMALLINT DEFAULT 0,
    COD_IDENT_SERVIDOR_FOTOS        INTEGER DEFAULT 0,
    MODELO_TELA_SOLICITACAO_COMPRA  SMALLINT DEFAULT 0,
    LAYOUT_NFE                      SMALLINT DEFAULT 5,
    NFCE_AMBIENTE                   SMALLINT DEFAULT 2,

    /* print and e-mail models */
    MODELO_PEDIDO                   SMALLINT DEFAULT 0,
    MODELO_PRE_VENDA                SMALLINT DEFAULT 0,
    MODELO_ORCAMENTO                SMALLINT DEFAULT 0,
    MODELO_ORDEM_SERVICO            SMALLINT DEFAULT 0,
    MODELO_ROMANEIO_SEPARACAO       SMALLINT DEFAULT 1,
    MODELO_PEDIDO_EMAIL             SMALLINT DEFAULT 0,
    MODELO_PRE_VENDA_EMAIL          SMALLINT DEFAULT 0,
    MODELO_ORCAMENTO_EMAIL          SMALLINT DEFAULT 0,

    /* numbers */
    NMAIORDESCGLOBAL                NUMERIC(15,4) DEFAULT 0,
    NJUROSMORA                      NUMERIC(15,4) DEFAULT 0,
    NPERCMULTA                      NUMERIC(15,4) DEFAULT 0,
    NMAIORDESCUNIT                  NUMERIC(15,4) DEFAULT 0,

    /* texts */
    PRODUTO_CORINGA                 VARCHAR(20),
    PASTA_XML_WS                    VARCHAR(250),
    COMPORTAMENTO_ITENS_PED         VARCHAR(20),
    METODO_ARRED                    VARCHAR(20),
    END_POINT_RENDIVA               VARCHAR(250),
    API_KEY_RENDIVA                 VARCHAR(250),
    END_POINT_WMS                   VARCHAR(250),
    API_KEY_WMS                     VARCHAR(250),
    ASITUACAO1                      VARCHAR(40),
    ASITUACAO2                      VARCHAR(40),
    ASITUACAO3                      VARCHAR(40),
    ASITUACAO4                      VARCHAR(40),
    ASITUACAO5                      VARCHAR(40),
    CFOVENDA_DENTROESTADO           VARCHAR(10),
    UF                              CHAR(2),
    NFCE_WS_CONS_PROD               VARCHAR(250),
    NFCE_WS_CONS_HOM                VARCHAR(250),
    APP_CONFIG                      BLOB SUB_TYPE 1 SEGMENT SIZE 80,

    /* the three SMTP accounts: general, electronic invoice, boleto */
    EMAIL_GERAL                     VARCHAR(100),
    REQUER_AUTENTICACAO_GERAL       D_FLAG,
    TIPOCRIPTOGRAFIA_GERAL          SMALLINT DEFAULT 0,
    SENHAEMAIL_GERAL                VARCHAR(100),
    SMTPSERVER_GERAL                VARCHAR(100),
    NOME_AMIGAVEL_EMAIL_GERAL       VARCHAR(100),
    SMTPSERVERPORT_GERAL            INTEGER DEFAULT 25,
    USUARIOEMAIL_GERAL              VARCHAR(100),
    EMAIL_NFE                       VARCHAR(100),
    REQUER_AUTENTICACAO_NFE         D_FLAG,
    TIPOCRIPTOGRAFIA_NFE            SMALLINT DEFAULT 0,
    SENHAEMAIL_NFE                  VARCHAR(100),
    SMTPSERVER_NFE                  VARCHAR(100),
    NOME_AMIGAVEL_EMAIL_NFE         VARCHAR(100),
    SMTPSERVERPORT_NFE              INTEGER DEFAULT 25,
    USUARIOEMAIL_NFE                VARCHAR(100),
    EMAIL_BOLETO                    VARCHAR(100),
    REQUER_AUTENTICACAO_BOLETO      D_FLAG,
    TIPOCRIPTOGRAFIA_BOLETO         SMALLINT DEFAULT 0,
    SENHAEMAIL_BOLETO               VARCHAR(100),
    SMTPSERVER_BOLETO               VARCHAR(100),
    NOME_AMIGAVEL_EMAIL_BOLETO      VARCHAR(100),
    SMTPSERVERPORT_BOLETO           INTEGER DEFAULT 25,
    USUARIOEMAIL_BOLETO             VARCHAR(100),

    CONSTRAINT PK_TABPARAM PRIMARY KEY (ACODEMPRESA)
);

/* One row per run of a program of the suite: inserted at start, stamped with
   user and company at logon and with the time at exit. */
CREATE GENERATOR GEN_MON_ATTACHMENTS_ID;

CREATE TABLE MON_ATTACHMENTS (
    MON_ATTACHMENT_ID           INTEGER NOT NULL,
    MON_ATTACHMENT_TIMESTAMP    TIMESTAMP,
    MON_REMOTE_ADDRESS          VARCHAR(255),
    MON_REMOTE_PROCESS          VARCHAR(1024),
    MON_REMOTE_PROCESS_VERSION  VARCHAR(255),
    MON_REMOTE_PID              INTEGER,
    MON_USERNAME                VARCHAR(60),
    COD_EMPRESA                 VARCHAR(2),
    COD_USUARIO                 INTEGER,
    MON_DETACHMENT_TIMESTAMP    TIMESTAMP,
    /* The server's attachment (CURRENT_CONNECTION) the run works on, its
       station and its database user: an order's lock names the attachment
       (RODERAD.BLOQUEIO_CONEXAO), and these say which station holds it and
       whether this database user could see it among the live attachments. */
    CONEXAO                     BIGINT,
    ESTACAO_ID                  INTEGER,
    USUARIO_BD                  VARCHAR(63),
    CONSTRAINT PK_MON_ATTACHMENTS PRIMARY KEY (MON_ATTACHMENT_ID)
);

CREATE INDEX IDX_MON_ATTACHMENTS_CONEXAO ON MON_ATTACHMENTS (CONEXAO);

/* The station whose step changes an order's status is kept with the order
   (RODERAD.ESTACAO_STATUS): the station of the attachment that wrote it. */
SET TERM ^ ;

CREATE TRIGGER RODERAD_BU FOR RODERAD
ACTIVE BEFORE UPDATE POSITION 0
AS
BEGIN
  IF (NEW.STATUS IS DISTINCT FROM OLD.STATUS) THEN
    NEW.ESTACAO_STATUS = (SELECT FIRST 1 M.ESTACAO_ID FROM MON_ATTACHMENTS M
                          WHERE M.CONEXAO = CURRENT_CONNECTION
                          ORDER BY M.MON_ATTACHMENT_ID DESC);
END^

SET TERM ; ^

/* One row per one-time correction applied to the database; the code is the
   key, so a correction is marked once even when two stations run it at once. */
CREATE TABLE CORRECOES_DB (
    COD_CORRECAO    INTEGER NOT NULL,
    CONSTRAINT PK_CORRECOES_DB PRIMARY KEY (COD_CORRECAO)
);
