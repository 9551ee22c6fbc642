/* Home deliveries: one ENTREGAS row per delivery of an order (status 'A' open,
   'E' under way, 'D' awaiting return, 'F' finished, 'C' cancelled), numbered by
   the named sequence 'ENTREGA' of the company (OBTER_VALOR_SEQUENCIA), with
   the delivery platform's transaction ids. Also the delivery addresses
   (ENDERECOS) that orders point at through END_ENTREGA_ID, shared by every
   order delivered to the same place; made here only when the database does
   not have them yet. */

CREATE GENERATOR GEN_ENTREGAS_ID;

CREATE TABLE ENTREGAS (
    ID                          INTEGER NOT NULL,
    NUMERO                      INTEGER,
    ENTREGADOR_ID               INTEGER,
    CAIXA_ID                    INTEGER,
    NOTA_ID                     INTEGER,
    STATUS                      CHAR(1) DEFAULT 'A',
    OBSERVACOES                 VARCHAR(500),
    ACODEMPRESA                 VARCHAR(2),
    VR_TROCO                    NUMERIC(15,2) DEFAULT 0,
    VR_A_RECEBER                NUMERIC(15,2) DEFAULT 0,
    COMPROVANTE                 BLOB SUB_TYPE 0 SEGMENT SIZE 80,
    DH_CRIACAO                  TIMESTAMP,
    DH_SAIDA                    TIMESTAMP,
    DH_CONCLUSAO                TIMESTAMP,
    PEDIDO_ID                   INTEGER,
    RENDIVA_TRANSACAO_ID        BIGINT,
    RENDIVA_TRANSACAO_CANC_ID   BIGINT,
    CONSTRAINT PK_ENTREGAS PRIMARY KEY (ID)
);

CREATE INDEX IX_ENTREGAS_PEDIDO ON ENTREGAS (PEDIDO_ID);

SET TERM ^ ;

CREATE TRIGGER ENTREGAS_BI FOR ENTREGAS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(GEN_ENTREGAS_ID, 1);
END^

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_ENDERECOS_ID')) THEN
    EXECUTE STATEMENT 'CREATE GENERATOR GEN_ENDERECOS_ID';
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ENDERECOS')) THEN
    EXECUTE STATEMENT
      'CREATE TABLE ENDERECOS (' ||
      '  ID                INTEGER NOT NULL,' ||
      '  COD_PAIS          VARCHAR(4),' ||
      '  ACEP              VARCHAR(8),' ||
      '  AENDERECO         VARCHAR(60),' ||
      '  ACIDADE           VARCHAR(72),' ||
      '  ABAIRRO           VARCHAR(72),' ||
      '  NNUMERO           INTEGER,' ||
      '  COD_MUNICIPIO     VARCHAR(8),' ||
      '  AUF               VARCHAR(2),' ||
      '  APONTO_REFERENCIA VARCHAR(45),' ||
      '  CONSTRAINT PK_ENDERECOS PRIMARY KEY (ID))';
END^

SET TERM ; ^
