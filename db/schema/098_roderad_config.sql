/* Footer pictures of the printed order documents, one row per company:
   BMP images of DAVs, pre-sales and quotes (also used for service orders). */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'RODERAD_CONFIG')) THEN
    EXECUTE STATEMENT
      'CREATE TABLE RODERAD_CONFIG (' ||
      '  ACODEMP             VARCHAR(2) NOT NULL,' ||
      '  IMAGEM_RODAPE_DAV   BLOB SUB_TYPE 0 SEGMENT SIZE 80,' ||
      '  IMAGEM_RODAPE_PV    BLOB SUB_TYPE 0 SEGMENT SIZE 80,' ||
      '  IMAGEM_RODAPE_ORCA  BLOB SUB_TYPE 0 SEGMENT SIZE 80,' ||
      '  CONSTRAINT PK_RODERAD_CONFIG PRIMARY KEY (ACODEMP))';
END^
SET TERM ; ^
