/* The order made from a quote points at it (PEDIDO_ID_ORIG): the approval
   looks for it before claiming the quote, so a quote that already became an
   order is found without reading every order. Made only when missing. */
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_RODERAD_PEDIDO_ID_ORIG')) THEN
    EXECUTE STATEMENT
      'CREATE INDEX IX_RODERAD_PEDIDO_ID_ORIG ON RODERAD (PEDIDO_ID_ORIG)';
END^
SET TERM ; ^
