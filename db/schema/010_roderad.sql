/* Orders: one row per sales document. Later areas add their columns with
   ALTER TABLE RODERAD ADD ... in scripts numbered below 900 (the PEDIDOS view
   is made in 900_views.sql, after every column exists). */

CREATE GENERATOR RODERAD_IDGEN;

CREATE TABLE RODERAD (
    ID              INTEGER NOT NULL,
    NUMERO          INTEGER,
    TIPO            CHAR(1),
    STATUS          CHAR(1),
    ACODEMPRESA     INTEGER,
    CLIENTE_ID      INTEGER,
    NOMECLIENTE     VARCHAR(60),
    DATAEMISSAO     TIMESTAMP,
    VALORPEDIDO     NUMERIC(15,2) DEFAULT 0,
    OBSERVACAO      BLOB SUB_TYPE 1 SEGMENT SIZE 80,
    MODIFY          INTEGER DEFAULT 0,
    MD5             VARCHAR(32),
    CONSTRAINT PK_RODERAD PRIMARY KEY (ID)
);

SET TERM ^ ;

CREATE TRIGGER RODERAD_BI FOR RODERAD
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID IS NULL) THEN
    NEW.ID = GEN_ID(RODERAD_IDGEN, 1);
END^

SET TERM ; ^
