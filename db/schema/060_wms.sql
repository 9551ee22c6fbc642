/* Columns the WMS goods-checking service reads. */
ALTER TABLE PRODUTOS ADD AOBS_CONFERENCIA VARCHAR(200);
