/* Orders: one row per sales document (DAV, pre-sale, quote, service order,
   DAT, the service module's documents and purchase orders). Later areas add
   their columns with ALTER TABLE RODERAD ADD ... in scripts numbered below 900
   (the PEDIDOS view is made in 900_views.sql, after every column exists). */

CREATE GENERATOR RODERAD_IDGEN;

CREATE TABLE RODERAD (
    ID                          INTEGER NOT NULL,
    NUMERO                      INTEGER,
    TIPO                        CHAR(1),
    STATUS                      CHAR(1),
    STATUS_ATEND                CHAR(1),
    ACODEMPRESA                 VARCHAR(2),
    ESTACAO_ID                  INTEGER,
    ACODUSUARIO                 INTEGER,
    CLIENTE_ID                  INTEGER,
    NOMECLIENTE                 VARCHAR(60),
    VENDEDOR_ID                 INTEGER,
    CORRETOR_ID                 INTEGER,
    TRANSP_ID                   INTEGER,
    TIPO_FRETE                  CHAR(1),
    END_ENTREGA_ID              INTEGER,
    MECANICO_ID                 INTEGER,
    SITUACAO                    INTEGER,
    ACODFORNECEDOR              INTEGER,
    DATAEMISSAO                 TIMESTAMP,
    DATACONCLUSAO               TIMESTAMP,
    DATA_ACEITE                 TIMESTAMP,
    DATA_CONCLUSAO              TIMESTAMP,
    DATA_ENTRG                  TIMESTAMP,
    DATA_ENTREGA                TIMESTAMP,
    VALIDADE                    INTEGER,
    FORMAPGTO                   VARCHAR(2),
    ACONDICAO_PGTO              VARCHAR(80),
    ACODBANCO                   VARCHAR(4),
    COD_TABELA_PRECO            CHAR(2),
    VALORPEDIDO                 NUMERIC(15,2) DEFAULT 0,
    NVALORBRUTO                 NUMERIC(15,2) DEFAULT 0,
    NVALORDESCIT                NUMERIC(15,2) DEFAULT 0,
    NVALORDESC                  NUMERIC(15,2) DEFAULT 0,
    PERCENTUALDESCONTO          DOUBLE PRECISION DEFAULT 0,
    NVALORACRES                 NUMERIC(15,2) DEFAULT 0,
    PERCENTUALACRESCIMO         DOUBLE PRECISION DEFAULT 0,
    NVALOR_ENT                  NUMERIC(15,2) DEFAULT 0,
    NVALORCREDITO               NUMERIC(15,2) DEFAULT 0,
    VR_FRETE                    NUMERIC(15,2) DEFAULT 0,
    VR_TROCO_PARA               NUMERIC(15,2) DEFAULT 0,
    NVALORIPI                   NUMERIC(15,2) DEFAULT 0,
    PESO_BRUTO                  NUMERIC(15,3) DEFAULT 0,
    PESO_LIQ                    NUMERIC(15,3) DEFAULT 0,
    VOLUME                      INTEGER DEFAULT 0,
    ACODNATOPE                  CHAR(4),
    TIPONOTA                    CHAR(1),
    ESPECIE_NOTA                VARCHAR(10),
    IND_PRES                    CHAR(1),
    IND_INTERMED                CHAR(1),
    ACODINTERMED                INTEGER,
    CONDICOES_COMERCIALIZACAO   BLOB SUB_TYPE 1 SEGMENT SIZE 80,
    OBSERVACAO                  VARCHAR(320),
    OBS_RET                     VARCHAR(250),
    FATURADO                    CHAR(1) DEFAULT 'F',
    DOMICILIO                   CHAR(1) DEFAULT 'F',
    LFATURADO                   D_FLAG,
    LFATURADO_SERVICOS          D_FLAG,
    LIMPRESSO                   D_FLAG,
    NOTA_ID                     INTEGER,
    PEDIDO_ID_ORIG              INTEGER,
    FLAG_IMPRESSAO              CHAR(1),
    BLOQUEADO                   CHAR(1) DEFAULT 'F',
    /* The attachment (CURRENT_CONNECTION) of the program whose order window
       took the lock BLOQUEADO. */
    BLOQUEIO_CONEXAO            BIGINT,
    TIPO_ENTREGA                CHAR(1),
    TIPO_VENDA                  CHAR(1),
    PLACA                       VARCHAR(8),
    CD_USU_SEP                  INTEGER,
    DT_INI_SEP                  TIMESTAMP,
    DT_FIM_SEP                  TIMESTAMP,
    CD_USU_CNF                  INTEGER,
    DT_INI_CNF                  TIMESTAMP,
    DT_FIM_CNF                  TIMESTAMP,
    ORDER_ID_WMS                VARCHAR(40),
    DH_ULT_CONFERENCIA          TIMESTAMP,
    DH_ULT_IMP_ROM              TIMESTAMP,
    RENDIVA_TRANSACAO_ID        BIGINT,
    RENDIVA_TRANSACAO_CANC_ID   BIGINT,
    /* The digest of what the delivery platform last took (its request, the
       order's live items and value): an unchanged order is not sent again. */
    RENDIVA_ENVIO_MD5           VARCHAR(32),
    /* When the WMS answered the order's cancellation: asked again, nothing
       is sent. */
    DH_CANC_WMS                 TIMESTAMP,
    MODIFY                      INTEGER DEFAULT 0,
    /* The station whose step last changed STATUS (MON_ATTACHMENTS.ESTACAO_ID
       of the attachment that wrote it), kept by RODERAD_BU. */
    ESTACAO_STATUS              INTEGER,
    MD5                         VARCHAR(32),
    CONSTRAINT PK_RODERAD PRIMARY KEY (ID)
);

CREATE INDEX IX_RODERAD_NUMERO ON RODERAD (NUMERO, TIPO);
CREATE INDEX IX_RODERAD_CLIENTE ON RODERAD (CLIENTE_ID, STATUS);
CREATE INDEX IX_RODERAD_STATUS ON RODERAD (STATUS, TIPO);

SET TERM ^ ;

CREATE TRIGGER RODERAD_BI FOR RODERAD
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(RODERAD_IDGEN, 1);
END^

SET TERM ; ^
