/* The situations a service order or quote goes through (read by the
   service-order search) and the one-merging-order rule of merged orders
   (vehicles and their types come with the mechanics, in 093).
   Made only when missing. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'SITUACOES')) THEN
    EXECUTE STATEMENT
      'CREATE TABLE SITUACOES (' ||
      '  ID         INTEGER NOT NULL,' ||
      '  DESCRICAO  VARCHAR(30) COLLATE PT_BR,' ||
      '  CONSTRAINT PK_SITUACOES PRIMARY KEY (ID))';
END^
SET TERM ; ^

/* A merged order belongs to one merging order only. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UQ_RODERAD_UNIFICADOS_ORIG')) THEN
    EXECUTE STATEMENT
      'CREATE UNIQUE INDEX UQ_RODERAD_UNIFICADOS_ORIG ON RODERAD_UNIFICADOS (PEDIDO_ID_ORIG)';
END^
SET TERM ; ^
