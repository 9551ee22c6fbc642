/* Product search by the start of the description ("like 'TEXT%'"): an index
   on the description, so the search reads a range instead of every product. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_PRODUTOS_DESCRICAO')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IDX_PRODUTOS_DESCRICAO ON PRODUTOS (ADESCRICAO)';
END^
SET TERM ; ^
